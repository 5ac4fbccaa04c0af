/*
 * Checks settings types that load themselves from a JSON asset on the first Instance() call that
 * finds one, and return null until then. AssetFolder supplies the files, and LogCapture shows that
 * a failed lookup stays silent.
 */
#include "core/SK_Resources.h"
#include "core/SK_SceneResources.h"
#include "core/SK_SelectableWheels.h"
#include "tests/core/AssetFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class UnusedAssetsTest : public ::testing::Test {
protected:
    // The loaded assets are cached beyond a single test; without this the next one could receive
    // these values instead of reading its own files.
    ~UnusedAssetsTest() override { json::SettingsAssets::Clear(); }
    core_testing::AssetFolder assets;
    testing_support::LogCapture log;
};

TEST_F(UnusedAssetsTest, AMissingAssetIsNullSilentlyAndIsLookedForAgain) {
    EXPECT_EQ(SK_Resources::Instance(), nullptr);
    EXPECT_EQ(SK_SceneResources::Instance(), nullptr);
    EXPECT_EQ(SK_SelectableWheels::Instance(), nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    // Written after a failed lookup in the same test, so a remembered failure would show up as
    // null below.
    assets.Write("SK_SelectableWheels", R"({"wheels":[{"wheel":"Wheels/Mesh","price":1500}]})");
    const SK_SelectableWheels* wheels = SK_SelectableWheels::Instance();
    ASSERT_NE(wheels, nullptr);
    ASSERT_EQ(wheels->wheels.size(), 1u);
    EXPECT_EQ(wheels->wheels[0].wheel, "Wheels/Mesh");
    EXPECT_EQ(wheels->wheels[0].price, 1500);
    EXPECT_EQ(SK_SelectableWheels::Instance(), wheels) << "loaded once, then cached";
}

TEST_F(UnusedAssetsTest, ScenesAndTemplatesReadByName) {
    assets.Write("SK_SceneResources", R"({"mainMenu":"Setup/Main Menu","gameplay":"Setup/Gameplay"})");
    assets.Write("SK_Resources", R"({"mainMenuScene":"Main Menu","gameplay1Scene":"GameplayScene"})");
    ASSERT_NE(SK_SceneResources::Instance(), nullptr);
    EXPECT_EQ(SK_SceneResources::Instance()->gameplay, "Setup/Gameplay");
    ASSERT_NE(SK_Resources::Instance(), nullptr);
    EXPECT_EQ(SK_Resources::Instance()->gameplay1Scene, "GameplayScene");
    // A key absent from the JSON leaves its field empty and does not make the load fail.
    EXPECT_EQ(SK_Resources::Instance()->gameplay2Scene, "");
}

} // namespace
