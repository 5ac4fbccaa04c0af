#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoad.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Script;
class System;
struct RoutineState;

// Builds the objects of a scene or a template.
using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

// The engine: owns the scenes and runs the frame loop. One per process (tests make a fresh one
// per test); reach it with Engine::Get().
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    // ---- frame loop
    // Runs one frame of `unscaledDeltaSeconds` of real time (the app measures it or steps it).
    void RunFrame(float unscaledDeltaSeconds);
    // Runs `frames` frames of 1/60 s each (tests, headless).
    void StepFrames(int frames, float unscaledDeltaSeconds = 1.0f / 60.0f);
    // Quitting: application-quit hooks, then every object destroyed. Idempotent.
    void Quit();
    void RequestQuit() { _quitRequested = true; }
    // A flag set from outside the main thread (a signal handler): once it holds, the frame running ends at
    // its next physics step and the engine asks to quit. nullptr: none.
    void SetStopFlag(const std::atomic<bool>* flag) { _stopFlag = flag; }
    bool quitRequested() const { return _quitRequested; }
    void SetApplicationPaused(bool paused);

    void AddSystem(System& system);
    void RemoveSystem(System& system);

    // ---- objects
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame, or after `delaySeconds` of scaled time.
    static void Destroy(GameObject* object, float delaySeconds = 0.0f);
    static void Destroy(Component* component, float delaySeconds = 0.0f);
    static void DestroyImmediate(GameObject* object);
    static void DestroyImmediate(Component* component);
    // Moves a root object (and its children) to the scene kept across loads.
    static void KeepAcrossLoads(GameObject& object);

    // First component of type T on an active object in the loaded scenes (kept objects included).
    template <typename T>
    static T* FindFirst() {
        T* found = nullptr;
        Get().VisitActiveComponents([&](Component& c) {
            found = dynamic_cast<T*>(&c);
            return found != nullptr;
        });
        return found;
    }
    template <typename T>
    static std::vector<T*> FindAll() {
        std::vector<T*> out;
        Get().VisitActiveComponents([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
            return false;
        });
        return out;
    }
    // First active object with this name in the loaded scenes.
    static GameObject* FindObject(std::string_view name);

    // ---- templates
    void RegisterTemplate(std::string resourcePath, TemplateBuilder builder);
    bool HasTemplate(const std::string& resourcePath) const;
    // Builds the template under `parent` (or as a root object of the active scene). Null when the
    // path is not registered (an error is logged).
    GameObject* Instantiate(const std::string& resourcePath, Transform* parent = nullptr);
    GameObject* Instantiate(const std::string& resourcePath, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // ---- scenes
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // A scene reachable by name only (the address loader's scenes).
    void RegisterSceneByName(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    int SceneCountInBuild() const;
    // Synchronous: the scene is built at the end of this frame (in the scene activation step).
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Asynchronous: ready after `loadingFrames` frames; activates once allowSceneActivation is true.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single, int loadingFrames = 1);
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single, int loadingFrames = 1);
    void UnloadScene(Scene& scene);
    Scene& GetActiveScene();
    void SetActiveScene(Scene& scene);
    std::vector<Scene*> LoadedScenes() const;  // in load order, without the kept-objects scene
    Scene& KeptScene() { return *_keptScene; }

    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<Scene&, Scene&> activeSceneChanged;  // previous, new
    Event<Scene&> sceneUnloaded;

    // ---- internals used by the object model
    void RegisterRunning(Script& script);
    void UnregisterRunning(Script& script);
    void QueueStart(Script& script);
    void AddRoutine(std::shared_ptr<RoutineState> state);
    void StopRoutinesOf(const Script& owner);
    void AddInvoke(Script& owner, std::string name, double delay, double repeat, std::function<void()> fn);
    void CancelInvokes(const Script& owner, const std::string* name);
    bool IsInvoking(const Script& owner, const std::string& name) const;
    void ActivateScript(Script& script);
    void DeactivateScript(Script& script);
    void ActivateHierarchy(GameObject& object);
    void DeactivateHierarchy(GameObject& object);
    // While suspended, creation hooks wait, so builders can make a whole tree before any hook runs.
    void SuspendActivation();
    void ResumeActivation();

private:
    struct Impl;
    void VisitActiveComponents(const std::function<bool(Component&)>& visit);
    void RunPendingStarts();
    void StartScript(Script& script);
    void ResumeRoutines(int phaseKind);
    void RunInvokes();
    static void MarkDestroying(GameObject& object);
    void DestroyComponentNow(Component& component);
    void DestroyObjectNow(GameObject& object);
    void RunDestroys();
    void DestroySceneObjects(Scene& scene);
    void ActivateLoad(SceneLoad& load);
    static std::shared_ptr<SceneLoad> MakeLoad(const std::string& name, int buildIndex, LoadSceneMode mode, int frames);
    void RunSceneLoads();
    void CompactRunning();
    void LeaveHookList(Script& script, int hook);
    template <typename Call>
    void DispatchRunning(int hook, Call call);
    std::unique_ptr<Impl> _impl;
    std::unique_ptr<Scene> _keptScene;
    bool _quitRequested = false;
    const std::atomic<bool>* _stopFlag = nullptr;
};

} // namespace engine
