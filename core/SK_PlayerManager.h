#pragma once
#include "core/SK_Core.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/net/RejectLog.h"
#include "platform/net/StateStream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace carkit {
class CarController;
}
namespace net {
class NetworkView;
}
namespace physics {
class Rigidbody;
}
class SK_Settings;

// The drift state and score of one car. On the local player's car it turns rear-wheel slides into
// pending points and coins with a multiplier, banks them when the drift ends and drops them on a
// crash; on every car it adds the drift-assist forces each physics step; and it streams the player's
// nickname and points so remote copies show them. It is not registered for the multiplayer client's
// callbacks. Main thread only.
class SK_PlayerManager : public SK_Core {
public:
    // ---- what the scorer reads of its car
    struct RearAxleSlips {
        float leftSideways = 0.0f;
        float rightSideways = 0.0f;
        float leftForward = 0.0f;
        float rightForward = 0.0f;
    };
    // By default the car controller and rigid body on the scorer's object answer; a test can script
    // them instead (SetCarReadings).
    class CarReadings {
    public:
        virtual ~CarReadings() = default;
        // False also when the car has no controller.
        virtual bool CanControl() const = 0;
        // The rigid body's speed, km/h (velocity length × 3.6).
        virtual float SpeedKmh() const = 0;
        // Processed steering, -1..1.
        virtual float SteerInput() const = 0;
        // +1 forward, -1 reverse.
        virtual int Direction() const = 0;
        // False when the car has no controller or no rear axle wheels.
        virtual bool RearAxle(RearAxleSlips& slips) const = 0;
    };

    // ---- the drift rules, shared with the older scorer (PlayerVehicle), which runs them on its own fields
    struct DriftFields {
        bool& driftingNow;
        int& currentMP;
        float& totalDriftTime;
        float& totalDriftDistance;
        float& currentDriftPoints;
        float& currentDriftCoins;
        float& totalDriftPoints;
        float& totalDriftCoins;
    };
    enum class CoinRule { DividedByMultiplier, TimesMultiplier };
    struct DriftFrame {
        bool canScore = true;
        float rearLeftSidewaysSlip = 0.0f;
        float speedKmh = 0.0f;
        float deltaSeconds = 0.0f;
        float travelledMetres = 0.0f;  // since the last frame that ran the test
    };
    // Steps 4 to 9 of the drift test. onBanked runs after the totals grew and before the pending
    // values are cleared.
    static void RunDriftFrame(const DriftFields& fields, const DriftFrame& frame, const SK_Settings& settings,
                              CoinRule coins, const std::function<void()>& onBanked);
    // The multiplier for whole thousands of pending points: 0→1, 1→2, 3→3, 5→4, 10→5, 20→10; any
    // other count keeps `currentMP`.
    static int MultiplierFor(float pendingPoints, int currentMP);
    // Not drifting, multiplier 1, drift time, pending points and coins 0; banked values stay.
    static void ResetDrift(const DriftFields& fields, bool clearDistance);

    // Wheels' force point at 0.1 m and, when asked, the "Drift Assister" child.
    static void PrepareCar(engine::GameObject& car, bool addDriftAssister);
    // Puts the car on the ground below its first wheel (10 m ray, its own body ignored).
    static void SettleOnGround(engine::GameObject& car);
    // In a room, with a network view that belongs to another player.
    static bool IsRemoteCopy(const engine::GameObject& car);

    struct Assist {
        float yawAcceleration = 0.0f;  // rad/s² about the car's up axis
        float forwardForce = 0.0f;     // N along the car's forward axis
        float sidewaysForce = 0.0f;    // N along the car's right axis
    };
    static Assist ComputeAssist(const CarReadings& readings);
    // Adds the assist to the car's rigid body (nothing without one).
    static void ApplyAssist(engine::GameObject& car, const Assist& assist);

    // The crash rule's collision test: reset on, a layer not ignored, impulse / 1000 at least the minimum.
    static bool CrashCounts(const engine::Collision& collision, const SK_Settings& settings);
    // One of the crash clips, drawn uniformly, as "Crashed SFX" on the car; nothing with no clips.
    static void PlayCrashSound(engine::GameObject& car, const SK_Settings& settings);
    // Turns a clip name of the settings into a clip; null for none. Unset: the game's clip library.
    static inline std::function<std::shared_ptr<audio::AudioClip>(const std::string& name)> clipLookup;

    // The stream segment: nickname (string or null), pending points, banked points.
    struct Segment {
        std::optional<std::string> nickName;
        float currentDriftPoints = 0.0f;
        float totalDriftPoints = 0.0f;
    };
    static void WriteSegment(net::StateStream& stream, const Segment& segment);
    // Nothing on a stream error (reading stops there) or on a value out of range (finite points from 0
    // to kMaxStreamPoints, a nickname of at most kMaxNickNameBytes); both go to `rejects`, which
    // logs each sender's fault once and then counts it.
    [[nodiscard]] static std::optional<Segment> ReadSegment(net::StateStream& stream, std::string_view who,
                                                            int senderActor, net::RejectLog& rejects);
    static constexpr float kMaxStreamPoints = 1.0e9f;
    static constexpr std::size_t kMaxNickNameBytes = 128;

    // ---- the scorer
    std::string nickName;
    bool driftingNow = false;
    float totalDriftPoints = 0.0f;
    float currentDriftPoints = 0.0f;
    float currentDriftCoins = 0.0f;
    float totalDriftCoins = 0.0f;
    int currentMP = 1;
    float totalDriftTime = 0.0f;      // s, between 0 and driftTime + 1.5
    float totalDriftDistance = 0.0f;  // m travelled while scoring; never reset
    bool canScore = true;
    engine::Vector3 lastPosition;
    float n_currentDriftPoints = 0.0f;
    float n_totalDriftPoints = 0.0f;
    bool useDriftAssister = true;  // car model data

    // Whole coins and points the profile has been given for this car's drifts in this scene; the
    // HUD shows these, so it shows what was credited rather than a rounding of the float sums.
    int creditedDriftCoins = 0;
    int creditedDriftPoints = 0;
    // The pending coins a crash left without points (they bank with the next drift). Taking them
    // removes them from the pending coins, so they are credited once.
    float TakeCoinsKeptAfterCrash();

    float SubTotalPoints() const { return totalDriftPoints + currentDriftPoints; }
    float SubTotalCoins() const { return currentDriftCoins + totalDriftCoins; }

    // The car controller on this object, looked up on first use.
    carkit::CarController* CarController() const;

    // The car controller and rigid body on `car`, read at each call.
    static std::shared_ptr<const CarReadings> ControllerReadingsOf(engine::GameObject& car);

    // Replaces what the scorer reads of its car; null goes back to the car controller.
    void SetCarReadings(std::shared_ptr<const CarReadings> readings) { _readings = std::move(readings); }
    const CarReadings& Readings() const;

    // Raised with the scorer that banked, before its pending values are cleared.
    static inline engine::Event<SK_PlayerManager&> OnDriftScoreAchieved;

    void OnPhotonSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;  // does not register for the client's callbacks
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    DriftFields Fields();
    bool IsRemoteCopyHere() const;  // IsRemoteCopy of this object
    physics::Rigidbody* Body() const;
    static void ApplyAssistTo(physics::Rigidbody& body, const engine::Transform& t, const Assist& assist);

    mutable engine::Ref<carkit::CarController> _carController;
    mutable engine::Ref<const net::NetworkView> _view;
    mutable engine::Ref<physics::Rigidbody> _body;
    float _coinsKeptAfterCrash = 0.0f;
    net::RejectLog _rejects;
    std::shared_ptr<const CarReadings> _readings;
    mutable std::shared_ptr<const CarReadings> _controllerReadings;
};
