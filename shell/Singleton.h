#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <concepts>
#include <mutex>
#include <string>
#include <string_view>

namespace Orvanta {

// Base of scene components that exist once per type T, reachable from anywhere:
//   class AdsManager : public Singleton<AdsManager> { public: static constexpr std::string_view kClassName = "AdsManager"; ... };
// The first T to be created registers itself; a later one logs a warning and destroys its whole object
// (so keep a T alone on its object). Instance() finds the scene's T or makes one. A T survives scene
// loads only when its object asks for it (SetShouldPersist). Main thread; the per-type lock is re-entrant
// because a T that Instance() adds registers itself under the same lock.
template <typename T>
class Singleton : public engine::Script {
public:
    // The registered T, else the first active T in the loaded scenes, else a new object named after T.
    static T& Instance() {
        std::lock_guard lock(_lock);
        if (T* live = _instance.Get()) return *live;
        if (T* found = engine::Engine::FindFirst<T>()) {
            _instance = found;
        } else {
            engine::GameObject& object = engine::GameObject::Create(std::string(T::kClassName));
            T& created = object.AddComponent<T>();
            _instance = &created;
        }
        InitializeInstance();
        return *_instance.Get();
    }

    bool shouldPersist() const { return _shouldPersist; }
    // Scene data: keep the registered instance's object across scene loads.
    void SetShouldPersist(bool persist) { _shouldPersist = persist; }

protected:
    Singleton() {
        static_assert(std::derived_from<T, Singleton<T>>, "T must derive from Singleton<T>");
    }

    virtual void HandleCreated() {
        std::lock_guard lock(_lock);
        T* live = _instance.Get();
        if (!live) {
            _instance = static_cast<T*>(this);
            InitializeInstance();
        } else if (live != this) {
            engine::Log::Warning("Duplicate instance of " + std::string(T::kClassName) + " detected. Destroying " +
                                 gameObject().name() + ".");
            engine::Engine::Destroy(&gameObject());
        }
    }

    virtual void HandleDestroyed() {
        if (_instance.Get() == this) _instance.Reset();
    }

    virtual void HandleQuit() { _instance.Reset(); }

    // The hooks above are the ones to override.
    void OnCreated() final { HandleCreated(); }
    void OnDestroyed() final { HandleDestroyed(); }
    void OnApplicationQuit() final { HandleQuit(); }

private:
    static void InitializeInstance() {
        T* live = _instance.Get();
        if (live && live->shouldPersist()) engine::Engine::KeepAcrossLoads(live->gameObject());
    }

    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    bool _shouldPersist = false;
};

} // namespace Orvanta
