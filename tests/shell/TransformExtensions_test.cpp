/*
 * Checks the order and extent of ForEachChildRecursive: a parent comes before its children,
 * siblings follow child order, and the starting transform is left out. Visit() turns a walk into a
 * list of names, so a whole traversal compares as one value.
 */
#include "shell/TransformExtensions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvanta::TransformExtensions;

class TransformExtensionsTest : public testing_support::EngineTest {
protected:
    engine::Transform& Make(const std::string& name, engine::Transform* parent) {
        return engine->CreateObject(name, parent).transform();
    }
    std::vector<std::string> Visit(engine::Transform* parent) {
        std::vector<std::string> names;
        TransformExtensions::ForEachChildRecursive(parent, [&](engine::Transform& t) { names.push_back(t.name()); });
        return names;
    }
};

TEST_F(TransformExtensionsTest, VisitsDescendantsDepthFirstInChildOrder) {
    auto& root = Make("root", nullptr);
    auto& a = Make("a", &root);
    Make("a1", &a);
    auto& a2 = Make("a2", &a);
    Make("a2x", &a2);
    Make("b", &root);
    auto& c = Make("c", &root);
    Make("c1", &c);

    EXPECT_EQ(Visit(&root), (std::vector<std::string>{"a", "a1", "a2", "a2x", "b", "c", "c1"}));
    // Starting at a2 leaves out its sibling a1 and everything above it. A leaf gives an empty list
    // without the warning, which is kept for null.
    EXPECT_EQ(Visit(&a2), (std::vector<std::string>{"a2x"}));
    EXPECT_TRUE(Visit(&Make("leaf", nullptr)).empty());
    EXPECT_FALSE(log.Contains("Parent transform is null."));
}

TEST_F(TransformExtensionsTest, NullParentWarnsAndVisitsNothing) {
    EXPECT_TRUE(Visit(nullptr).empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Parent transform is null.")) << log.Dump();
    EXPECT_EQ(log.Count("Parent transform is null."), 1);
}

} // namespace
