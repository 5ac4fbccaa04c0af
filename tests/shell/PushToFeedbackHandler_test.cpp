/*
 * Checks that the static Instance() of the handler follows the handler created last and that
 * OpenFeedbackForm activates the form wired to that handler. One test builds two handlers side by
 * side, the other lets each of two scenes build its own; both then open a form through Instance()
 * and look at the form objects themselves.
 */
#include "shell/PushToFeedbackHandler.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvanta::PushToFeedbackHandler;

class PushToFeedbackHandlerTest : public shell_tests::ShellTest {};

TEST_F(PushToFeedbackHandlerTest, TheNewestHandlerOpensItsForm) {
    EXPECT_EQ(PushToFeedbackHandler::Instance(), nullptr);
    auto& formA = engine::GameObject::Create("FormA");
    // The form has to start inactive, or its active state at the end would not prove that
    // OpenFeedbackForm switched it on.
    formA.SetActive(false);
    auto& a = engine::GameObject::Create("A").AddComponent<PushToFeedbackHandler>();
    a.FeedbackForm = &formA;
    auto& formB = engine::GameObject::Create("FormB");
    formB.SetActive(false);
    auto& b = engine::GameObject::Create("B").AddComponent<PushToFeedbackHandler>();
    b.FeedbackForm = &formB;
    ASSERT_EQ(PushToFeedbackHandler::Instance(), &b);
    PushToFeedbackHandler::Instance()->OpenFeedbackForm();
    EXPECT_TRUE(formB.activeSelf());
    EXPECT_FALSE(formA.activeSelf());
    engine::Engine::DestroyImmediate(&b.gameObject());
    EXPECT_EQ(PushToFeedbackHandler::Instance(), nullptr);  // gone, not dangling
}

TEST_F(PushToFeedbackHandlerTest, AfterASceneChangeTheNewScenesFormOpens) {
    // Each menu scene brings its own handler and form; a push message or the menu after the change
    // must open the form the player can see, never one that went with the old scene.
    for (const char* name : {"Menu A", "Menu B"}) {
        const std::string scene = name;
        // The name is captured by value because the builder runs at LoadScene, after this loop's
        // variable is gone.
        engine->RegisterSceneByName(scene, [scene](engine::Scene&) {
            auto& form = engine::GameObject::Create("Form of " + scene);
            form.SetActive(false);
            engine::GameObject::Create("Handler of " + scene).AddComponent<PushToFeedbackHandler>().FeedbackForm = &form;
        });
    }
    engine->LoadScene(std::string("Menu A"));
    Frames(1);
    engine->LoadScene(std::string("Menu B"));
    Frames(1);
    ASSERT_NE(PushToFeedbackHandler::Instance(), nullptr);
    PushToFeedbackHandler::Instance()->OpenFeedbackForm();
    engine::GameObject* form = engine::Engine::FindObject("Form of Menu B");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->activeSelf());
    // Null here shows that the first form went away with its scene.
    EXPECT_EQ(engine::Engine::FindObject("Form of Menu A"), nullptr);
}

} // namespace
