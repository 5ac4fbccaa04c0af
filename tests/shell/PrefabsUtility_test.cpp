/*
 * Checks the lookup of object templates by path, both for a registered one and for paths that lead
 * nowhere.
 */
#include "shell/PrefabsUtility.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::PrefabsUtility;

class PrefabsUtilityTest : public testing_support::EngineTest {};

TEST_F(PrefabsUtilityTest, FindsRegisteredTemplatesAndBuildsThem) {
    // The builder receives the root object of each instance and shapes it.
    engine->RegisterTemplate("Prefabs/Coin", [](engine::GameObject& root) { root.SetName("Coin"); });
    auto prefab = PrefabsUtility::GetPrefabByPath("Prefabs/Coin");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab.path(), "Prefabs/Coin");
    auto& parent = engine->CreateObject("Parent");
    engine::GameObject* coin = prefab.Instantiate(&parent.transform());
    ASSERT_NE(coin, nullptr);
    // The new object must hang under the transform that was passed in.
    EXPECT_EQ(coin->transform().parent(), &parent.transform());
}

TEST_F(PrefabsUtilityTest, MissingPathGivesAnEmptyReferenceQuietly) {
    // An unregistered path and an empty one behave alike: the reference tests false and
    // instantiating it gives null.
    for (const char* path : {"Prefabs/Nothing", ""}) {
        SCOPED_TRACE(path);
        auto prefab = PrefabsUtility::GetPrefabByPath(path);
        EXPECT_FALSE(prefab);
        EXPECT_EQ(prefab.Instantiate(), nullptr);
    }
    // A missing template is a normal answer here, so nothing may be logged.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

} // namespace
