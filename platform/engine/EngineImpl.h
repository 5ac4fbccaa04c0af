#pragma once
// The engine's private state, shared by its sources (Engine.cpp: the frame loop; EngineObjects.cpp: object
// lifetime; EngineScenes.cpp: the scene registry and loading). Nothing outside platform/engine includes it.
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due = 0.0;  // scaled time
};

struct InvokeEntry {
    Ref<Script> owner;
    const Script* ownerKey;
    std::string name;
    double due;
    double repeat;
    std::function<void()> fn;
    bool live = true;
};

struct SceneEntry {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};

// Copies, as hooks may add or remove scripts and children while they are walked.
inline std::vector<Ref<Script>> ScriptsOf(const GameObject& object) {
    std::vector<Ref<Script>> out;
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<Script*>(c.get())) out.emplace_back(s);
    return out;
}

inline std::vector<Ref<GameObject>> ChildrenOf(const GameObject& object) {
    std::vector<Ref<GameObject>> out;
    for (Transform* t : object.transform().children()) out.emplace_back(&t->gameObject());
    return out;
}


struct Engine::Impl {
    std::vector<System*> systems;
    // Per hook, the running scripts (started, enabled and active) that do something in it, in the
    // order they started running; null slots are compacted at the frame's end.
    std::array<std::vector<Script*>, Script::kHookCount> hookLists;
    // The physics step's walk of its list: type by type, in the order each type's first script
    // started, a type's scripts in their list order. Made again once the list grows or is compacted.
    std::vector<std::uint32_t> stepOrder;
    bool stepOrderFresh = false;
    std::vector<Ref<Script>> pendingStarts;
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<InvokeEntry> invokes;
    std::vector<PendingDestroy> destroys;
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded, in load order
    Scene* active = nullptr;
    std::vector<SceneEntry> sceneRegistry;
    std::map<std::string, TemplateBuilder, std::less<>> templates;
    std::vector<std::shared_ptr<SceneLoad>> loads;
    int activationSuspended = 0;
    std::vector<Ref<Script>> deferredActivation;
    double fixedAccumulator = 0.0;
    int nextSceneHandle = 1;
    bool quitDone = false;
    bool runningHasHoles = false;

    const SceneEntry* FindScene(int buildIndex) const {
        for (const auto& e : sceneRegistry)
            if (e.buildIndex == buildIndex && buildIndex >= 0) return &e;
        return nullptr;
    }
    const SceneEntry* FindScene(std::string_view name) const {
        for (const auto& e : sceneRegistry)
            if (e.name == name) return &e;
        return nullptr;
    }
};

} // namespace engine
