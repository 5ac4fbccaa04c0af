/*
 * Checks layer names, masks built from them, and the matrix that says which layers collide. All of
 * this is reached through static calls, so the fixture resets it before each test, and slots or
 * rules added by one test do not reach the next. Refused requests are observed through return
 * values and the captured log.
 */
#include "platform/physics/Layers.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using physics::LayerMask;
using physics::Layers;

class LayersTest : public ::testing::Test {
protected:
    LayersTest() { Layers::Reset(); }
    testing_support::LogCapture log;
};

TEST_F(LayersTest, DefaultNamesAndLookups) {
    const struct {
        const char* name;
        int layer;
    } cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Car", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Layers::NameToLayer(c.name), c.layer);
        if (c.layer >= 0) {
            EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
        }
    }
    // Slot 3 has no default name, while -1 and 32 lie just outside the valid range 0 to 31.
    EXPECT_EQ(Layers::LayerToName(3), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    EXPECT_EQ(Layers::LayerToName(32), "");
}

TEST_F(LayersTest, AddedLayersTakeFreeUserSlotsOnce) {
    int car = Layers::AddLayer("Car");
    EXPECT_EQ(car, 8);
    EXPECT_EQ(Layers::AddLayer("Car"), car);
    EXPECT_EQ(Layers::AddLayer("Prop"), 9);
    EXPECT_EQ(Layers::GetMask({"Car", "Prop"}), LayerMask((1u << 8) | (1u << 9)));
    // User slots run from 8 to 31. With 8 and 9 taken, these 22 names fill the rest, so the next
    // one has to be refused.
    for (int i = 10; i < 32; ++i) ASSERT_GE(Layers::AddLayer("L" + std::to_string(i)), 0);
    EXPECT_EQ(Layers::AddLayer("OneTooMany"), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "OneTooMany"));
    EXPECT_FALSE(Layers::SetLayerName(32, "Out"));
}

TEST_F(LayersTest, UnknownNamesAddNothingToAMaskAndAreLoggedOnce) {
    EXPECT_EQ(Layers::GetMask({"Water", "Nope"}), LayerMask::Of(4));
    EXPECT_EQ(Layers::GetMask({"Nope"}), LayerMask::Nothing());
    // The unknown name was asked for twice above, yet only its first use is logged.
    EXPECT_EQ(log.Count("Nope"), 1);
    EXPECT_EQ(LayerMask::Of(-1), LayerMask::Nothing());
    EXPECT_FALSE(LayerMask::Everything().Contains(-1));
    EXPECT_FALSE(LayerMask::DefaultRaycastLayers().Contains(2));
}

TEST_F(LayersTest, CollisionMatrixIsSymmetricAndRevisioned) {
    unsigned before = Layers::matrixRevision();
    Layers::IgnoreLayerCollision(8, 3);
    // The rule was set as (8, 3) and is read as (3, 8), so one call must cover both orders.
    EXPECT_TRUE(Layers::GetIgnoreLayerCollision(3, 8));
    EXPECT_FALSE(Layers::ShouldCollide(8, 3));
    EXPECT_TRUE(Layers::ShouldCollide(8, 8));
    EXPECT_FALSE(Layers::CollisionMask(8).Contains(3));
    // Only a difference is checked, since the revision exists to show that the matrix changed, not
    // by how much.
    EXPECT_NE(Layers::matrixRevision(), before);
    Layers::IgnoreLayerCollision(3, 8, false);
    EXPECT_TRUE(Layers::ShouldCollide(8, 3));
    Layers::IgnoreLayerCollision(40, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "out of range"));
}

} // namespace
