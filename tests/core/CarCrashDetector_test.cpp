/*
 * Checks which collisions reach the cracked-screen overlay and with how much damage. A hit passes
 * a speed check and then a direction check, its speed is scaled to a damage from 0 to 100, and
 * that goes to LocalDamageVisuals. The tests follow this path through log lines, so the log is
 * cleared between cases. The scene is built with activation suspended; a test may still change the
 * network or ownership, and Start() then adds the detector and lets everything wake up.
 */
#include "core/CarCrashDetector.h"

#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/InRoomClient.h"
#include "vehicle/VHX_Damage.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using engine::Vector3;
using Orvanta::CarCrashDetector;
using Orvanta::LocalDamageVisuals;

// A car at the origin facing +z with its damage part switched off, the detector on its root, and the
// HUD's overlay in the scene.
class CrashDetectorTest : public testing_support::EngineTest {
protected:
    // Activation stays suspended until Start(), so the damage part and the overlay with its six
    // images are complete before any component's hooks run.
    CrashDetectorTest() {
        engine->SuspendActivation();
        auto& root = engine->CreateObject("Player Car");
        car = &carkit::CarBuilder::Build(root, {});
        car->GetComponent<physics::Rigidbody>()->SetIsKinematic(true);
        damage = &engine::GameObject::Create("Damage", &root.transform()).AddComponent<VHX_Damage>();
        damage->SetEnabled(false);
        auto& hud = engine->CreateObject("DamageOverlay");
        visuals = &hud.AddComponent<LocalDamageVisuals>();
        for (int i = 0; i < 6; ++i)
            visuals->crackImages.emplace_back(&engine::GameObject::Create("Crack", &hud.transform()).AddComponent<ui::Image>());
    }
    // The network client is global, so it is removed here to keep one test's client out of the
    // next.
    ~CrashDetectorTest() override { net::Network::Use(nullptr); }

    // Call this once per test and after any network setup, because the detector decides while
    // starting whether the car is the player's own. The frame lets its start-up code run.
    CarCrashDetector& Start() {
        detector = &car->gameObject().AddComponent<CarCrashDetector>();
        engine->ResumeActivation();
        Frames(1);
        return *detector;
    }
    // A hit at `speed` m/s whose contacts lie in `direction` from the car (none when not given).
    static engine::Collision Hit(float speed, std::optional<Vector3> direction) {
        engine::Collision hit;
        // The velocity has the same direction for every hit, so the contacts alone tell front from
        // side or back.
        hit.relativeVelocity = {0.0f, 0.0f, -speed};
        if (direction) {
            // The two contacts lie 0.3 m to either side, so their midpoint is exactly in
            // `direction` while neither point is. For the 45 degree case the first contact alone
            // has a dot of about 0.64 and would look too wide, where the midpoint has 0.707.
            hit.contacts.push_back({*direction * 2.0f + Vector3{0.3f, 0.0f, 0.0f}, {}, 0, 0, 0, 0});
            hit.contacts.push_back({*direction * 2.0f - Vector3{0.3f, 0.0f, 0.0f}, {}, 0, 0, 0, 0});
        }
        return hit;
    }
    // Counts the hits the overlay has received since the log was last cleared. A hit with damage 0
    // counts too.
    int Cracked() const { return log.Count("[LocalDamageVisuals] Damage received: "); }

    carkit::CarController* car = nullptr;
    VHX_Damage* damage = nullptr;
    LocalDamageVisuals* visuals = nullptr;
    CarCrashDetector* detector = nullptr;
};

TEST_F(CrashDetectorTest, OnlyHardFrontalHitsCrackTheScreenScaledBetweenTheBounds) {
    struct Case {
        const char* name;
        float speed;
        std::optional<Vector3> direction;
        std::optional<float> damage;  // none: ignored
        const char* why;
    };
    const Vector3 ahead{0, 0, 1}, side{1, 0, 0}, behind{0, 0, -1};
    const Vector3 diagonal = Vector3{1, 0, 1}.normalized();  // 45°: dot 0.707
    const Vector3 wide = Vector3{1, 0, 0.9f}.normalized();   // dot 0.67
    const std::vector<Case> cases = {
        {"just too soft", 4.9f, ahead, std::nullopt, "Impact too low. Ignored."},
        {"the bottom of the scale", 5.0f, ahead, 0.0f, "Applying damage: 0"},
        {"half way", 52.5f, ahead, 50.0f, "Applying damage: 50"},
        {"the top", 100.0f, ahead, 100.0f, "Applying damage: 100"},
        {"beyond the top", 200.0f, ahead, 100.0f, "Applying damage: 100"},
        {"45 degrees off still counts", 52.5f, diagonal, 50.0f, "Applying damage: 50"},
        {"a little wider does not", 52.5f, wide, std::nullopt, "Collision not from front. Ignored."},
        {"from the side", 200.0f, side, std::nullopt, "Collision not from front. Ignored."},
        {"from behind", 200.0f, behind, std::nullopt, "Collision not from front. Ignored."},
        {"no contact points", 200.0f, std::nullopt, std::nullopt, "Collision not from front. Ignored."},
    };
    CarCrashDetector& crash = Start();
    EXPECT_TRUE(log.Contains("CarCrashDetector initialized."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        crash.OnCollision(Hit(c.speed, c.direction));
        EXPECT_TRUE(log.Contains(std::string("[CarCrashDetector] ") + c.why)) << log.Dump();
        // Here the optional tells just whether the overlay is reached; the amount is checked
        // through the logged text above.
        EXPECT_EQ(Cracked(), c.damage ? 1 : 0);
    }
}

TEST_F(CrashDetectorTest, EqualBoundsGiveNoDamageRatherThanADivisionByZero) {
    CarCrashDetector& crash = Start();
    // With both bounds at 20 the scale has no width, and (50 - 20) / 0 would be infinite. The hit
    // still passes the speed check and is applied with damage 0.
    crash.minCollisionForce = crash.maxCollisionForce = 20.0f;
    EXPECT_EQ(crash.DamageFor(50.0f), 0.0f);
    crash.OnCollision(Hit(50.0f, Vector3{0, 0, 1}));
    EXPECT_TRUE(log.Contains("[CarCrashDetector] Applying damage: 0"));
}

// The fixture leaves the damage part disabled and never assigns the overlay, so both results come
// from the detector's own search of the car and the scene.
TEST_F(CrashDetectorTest, ItSwitchesTheOwnCarsDamageOn) {
    Start();
    EXPECT_TRUE(damage->enabled());
    EXPECT_EQ(detector->localDamageVisuals.Get(), visuals);
}

TEST_F(CrashDetectorTest, OnAnotherPlayersCarItStaysOffAndLeavesTheDamageAsItIs) {
    net::Network::Use(std::make_unique<testing_support::InRoomClient>());
    // The owner has to be set before Start(), since a car without a NetworkView counts as the
    // player's own.
    car->gameObject().AddComponent<net::NetworkView>().SetOwnerActor(4);
    CarCrashDetector& crash = Start();
    EXPECT_FALSE(crash.enabled());
    EXPECT_FALSE(damage->enabled());
    EXPECT_FALSE(log.Contains("CarCrashDetector initialized."));
    // A direct call gets through although the component is disabled. The hit is hard and frontal,
    // so neither check stops it, and the unassigned overlay must lead to a warning and not a null
    // access.
    crash.OnCollision(Hit(80.0f, Vector3{0, 0, 1}));
    EXPECT_EQ(Cracked(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[CarCrashDetector] LocalDamageVisuals not assigned."));
}

} // namespace
