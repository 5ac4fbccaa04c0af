#pragma once
#include "core/SK_GameplayManager.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UICanvasManager.h"
#include "core/SK_UI_NetworkPlayerLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "tests/core/AssetFolder.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <string>

namespace core_testing {

// What the online layer's score lines are to the HUD: a line that knows its player.
class TestScoreLine final : public SK_UI_NetworkPlayerLine {};

// A gameplay scene (build index 2) with a gameplay manager and the HUD built by BuildGameplayHud.
// The manager is switched off unless `runManager` is set, so a test sets its timer and players itself
// and raises its events by hand.
class HudTest : public testing_support::EngineTest {
protected:
    explicit HudTest(bool runManager = false) {
        assets.Write("SK_Settings", R"({"driftTime":1.5})");
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        engine->RegisterScene(2, "GameScene", [runManager](engine::Scene&) {
            auto& object = engine::GameObject::Create("GameplayManager");
            object.AddComponent<SK_GameplayManager>().SetEnabled(runManager);
            core::BuildGameplayHud(nullptr);
        });
        for (const char* path : {core::kNetworkPlayerScoreTemplate, core::kNetworkPlayerEndScoreTemplate})
            engine->RegisterTemplate(path, [](engine::GameObject& root) { root.AddComponent<TestScoreLine>(); });
        Load();
    }
    ~HudTest() override {
        SK_GameplayManager::seams = {};
        prefs::Prefs::Use(nullptr);
    }

    void Load() {
        engine->LoadScene(2);
        Frames(1);
        hud = SK_UICanvasManager::Instance();
        manager = SK_GameplayManager::Instance();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(manager, nullptr);
    }

    // A car's scorer that keeps the values a test gives it (its own drift test is off).
    SK_PlayerManager& Scorer(const std::string& name = "Car") {
        engine->SuspendActivation();
        auto& scorer = engine::GameObject::Create(name).AddComponent<SK_PlayerManager>();
        scorer.useDriftAssister = false;
        scorer.SetEnabled(false);
        engine->ResumeActivation();
        return scorer;
    }

    AssetFolder assets;
    SK_UICanvasManager* hud = nullptr;
    SK_GameplayManager* manager = nullptr;
};

} // namespace core_testing
