// Scenery that has stood still for a while and then changes: a step must see it whichever way it
// changed (its own transform, a parent's, a new parent, a layer, its going away).
#include "tests/platform/physics/PhysicsFixture.h"

#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace physics_test {
namespace {

// Holds references to objects made in the test body, so it is valid only while they exist. A case
// may destroy the ground, after which that reference must not be used.
struct Scenery {
    GameObject& holder;  // the ground's parent
    GameObject& ground;  // top face at y 0
    GameObject& ball;    // resting on it
    GameObject& bystander;
    int ghostLayer;
};

struct SceneryCase {
    const char* what;
    std::function<void(engine::Engine&, Scenery&)> change;
    float restsAt;    // the ball's height afterwards; NaN: it falls through
    float groundTop;  // where a ray down meets the ground afterwards
};

// Lets the test framework print a failing case by its description instead of dumping the bytes of
// the struct.
void PrintTo(const SceneryCase& c, std::ostream* os) { *os << c.what; }

// Serves as a marker, so it has to be tested with isnan: NaN compares unequal even to itself.
constexpr float kFalls = std::numeric_limits<float>::quiet_NaN();

// Passing false keeps the local pose, so the object drops by 5 m with its new parent. Keeping the
// world pose would leave it where it was and the case would test nothing.
void SinkUnderNewParent(engine::Engine& engine, GameObject& object) {
    GameObject& low = engine.CreateObject("Low");
    low.transform().SetPosition({0, -5, 0});
    object.transform().SetParent(&low.transform(), false);
}

// The ground is 1 m thick and the ball's radius is 0.5, so a ground centred at y -5.5 has its top
// at -5 and the ball rests at -4.5. In the layer cases the ground stays put, and the ray still
// finds it at 0 although the ball falls through.
const SceneryCase kCases[] = {
    {"nothing changes", [](engine::Engine&, Scenery&) {}, 0.5f, 0.0f},
    {"another object's layer changes", [](engine::Engine&, Scenery& s) { s.bystander.SetLayer(s.ghostLayer); }, 0.5f,
     0.0f},
    {"the ground's layer turns one the ball ignores", [](engine::Engine&, Scenery& s) { s.ground.SetLayer(s.ghostLayer); },
     kFalls, 0.0f},
    {"the ball's layer turns one the ground ignores", [](engine::Engine&, Scenery& s) { s.ball.SetLayer(s.ghostLayer); },
     kFalls, 0.0f},
    {"the ground moves down", [](engine::Engine&, Scenery& s) { s.ground.transform().SetPosition({0, -5.5f, 0}); }, -4.5f,
     -5.0f},
    {"the ground's parent moves down", [](engine::Engine&, Scenery& s) { s.holder.transform().SetPosition({0, -5, 0}); },
     -4.5f, -5.0f},
    {"the ground gets a parent lower down", [](engine::Engine& e, Scenery& s) { SinkUnderNewParent(e, s.ground); }, -4.5f,
     -5.0f},
    {"the ground's parent gets a parent lower down", [](engine::Engine& e, Scenery& s) { SinkUnderNewParent(e, s.holder); },
     -4.5f, -5.0f},
    {"the ground goes and another lies lower",
     [](engine::Engine& e, Scenery& s) {
         GameObject& other = e.CreateObject("Lower Ground");
         other.transform().SetPosition({0, -5.5f, 0});
         other.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{20, 1, 20});
         // Destroyed only after its replacement is in place, so the next step sees one collider
         // come and another go together.
         engine::Engine::DestroyImmediate(&s.ground);
     },
     -4.5f, -5.0f},
};

// The fixture already derives from the framework's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SceneryChangeTest : public PhysicsTest, public ::testing::WithParamInterface<SceneryCase> {};

TEST_P(SceneryChangeTest, TheNextStepsSeeTheChange) {
    const int ballLayer = physics::Layers::AddLayer("Ball");
    const int floorLayer = physics::Layers::AddLayer("Floor");
    const int ghostLayer = physics::Layers::AddLayer("Ghost");
    // Ball and floor still collide with each other. Both ignore the ghost layer, so moving either
    // one there is enough to break the contact.
    physics::Layers::IgnoreLayerCollision(ballLayer, ghostLayer);
    physics::Layers::IgnoreLayerCollision(floorLayer, ghostLayer);
    GameObject& holder = engine->CreateObject("Scenery");
    GameObject& ground = engine->CreateObject("Ground", &holder.transform());
    ground.transform().SetLocalPosition({0, -0.5f, 0});
    ground.SetLayer(floorLayer);
    ground.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{20, 1, 20});
    for (float x : {-8.0f, 8.0f}) StaticBox({x, 3, 8}, {1, 1, 1}, "Prop");  // more scenery that stays
    GameObject& ball = Ball({0, 0.5f, 0});
    ball.SetLayer(ballLayer);
    GameObject& bystander = engine->CreateObject("Bystander");
    Scenery scenery{holder, ground, ball, bystander, ghostLayer};
    // Gives the scenery time to stand still before the change, and the check below makes sure the
    // ball really rests on it.
    Steps(20);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.05f);

    GetParam().change(*engine, scenery);
    // Two seconds are enough to fall 5 m and settle, or to drop nearly 20 m when nothing holds the
    // ball.
    Steps(100);
    if (std::isnan(GetParam().restsAt))
        EXPECT_LT(ball.transform().position().y, -10.0f);
    else
        EXPECT_NEAR(ball.transform().position().y, GetParam().restsAt, 0.05f);
    // Runs beside the ball and clear of the props, within the ground's 10 m half width, so it can
    // meet only the ground.
    const auto hit = world.Raycast({5, 20, 5}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(20.0f - hit->distance, GetParam().groundTop, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneryChangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SceneryCase>& info) {
                             std::string name;
                             // Test names may hold only letters and digits here, so "nothing
                             // changes" becomes "nothingchanges". Descriptions must therefore
                             // differ in more than spaces and punctuation. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
} // namespace physics_test
