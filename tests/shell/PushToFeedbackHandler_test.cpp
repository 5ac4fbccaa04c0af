#include "shell/PushToFeedbackHandler.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::PushToFeedbackHandler;

class PushToFeedbackHandlerTest : public shell_tests::ShellTest {};

TEST_F(PushToFeedbackHandlerTest, TheNewestHandlerOpensItsForm) {
    EXPECT_EQ(PushToFeedbackHandler::Instance(), nullptr);
    auto& formA = engine::GameObject::Create("FormA");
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

TEST_F(PushToFeedbackHandlerTest, WithoutAFormNothingHappens) {
    auto& handler = engine::GameObject::Create("H").AddComponent<PushToFeedbackHandler>();
    handler.OpenFeedbackForm();
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
