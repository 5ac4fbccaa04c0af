#pragma once
#include "platform/engine/Collision.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkScript.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/RejectLog.h"
#include "platform/net/StateStream.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace carkit {
class CarController;
enum class GearState;
}
namespace net {
class NetworkView;
}

// Makes the copies of a player car on the other players' devices follow the owner's car: the owner
// streams its inputs, drivetrain, lights, pose and velocities every tick; a copy is driven from the
// last received values through the car kit's overrides, its pose smoothed toward the owner's (and
// extrapolated by the received velocity) or snapped to it from kSnapMetres on. Shares a part of a
// car-to-car impulse with the car that was hit. Main thread only.
class VHX_PhotonSync : public net::NetworkScript, public net::ObservedComponent {
public:
    // The 24 values of the stream segment, in wire order.
    struct State {
        float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f;
        float boostInput = 0.0f, clutchInput = 0.0f;
        float engineRPM = 0.0f;
        std::int32_t gear = 0;
        bool changingGear = false, engineStarting = false, engineRunning = false;
        std::int32_t direction = 1;
        std::int32_t gearStateIndex = 4;
        float differentialOutputLeft = 0.0f, differentialOutputRight = 0.0f;
        bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
        bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
        engine::Vector3 position;
        engine::Quaternion rotation = engine::Quaternion::identity();
        engine::Vector3 velocity;
        engine::Vector3 angularVelocity;
    };
    static constexpr int kSegmentValues = 24;
    static constexpr float kSnapMetres = 15.0f;
    static constexpr float kSmoothingPerSecond = 3.0f;
    // What a peer may send: beyond these the segment is refused.
    static constexpr float kMaxCoordinateMetres = 100000.0f;
    static constexpr float kMaxSpeedMetresPerSecond = 500.0f;
    static constexpr float kMaxAngularRadiansPerSecond = 200.0f;
    static constexpr float kMaxRPM = 50000.0f;
    static constexpr float kMaxDifferentialTorque = 1.0e6f;
    static constexpr std::int32_t kMaxGear = 32;

    static void WriteState(net::StateStream& stream, const State& state);
    // The segment, or nothing when the stream fails (reading stops there) or a value is not finite or
    // out of range; faults go to `rejects`, once per sender and cause.
    [[nodiscard]] static std::optional<State> ReadState(net::StateStream& stream, std::string_view who,
                                                        int senderActor, net::RejectLog& rejects);
    // Wire code of a gear state: forward 1, reverse 2, neutral 3, park 4.
    static std::int32_t GearStateCode(carkit::GearState state);
    // Any code other than 1, 2, 3 reads as park.
    static carkit::GearState GearStateFromCode(std::int32_t code);

    // ---- fields
    bool isMine = false;
    bool createNameText = true;  // read by nothing
    bool dampVelocityOnCollision = true;
    // Last received values; updateTime is the scaled game time they arrived.
    State received;
    float updateTime = 0.0f;
    bool stateReceived = false;

    carkit::CarController* CarController();
    void GetInitialValues();

    // Pushes the car away from a contact that the owner of the car that hit it saw.
    void SyncCollision(int viewID, engine::Vector3 collisionForce);
    static constexpr const char* kSyncCollisionCall = "SyncCollision";

    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    State CurrentState();
    void SetOverrides(carkit::CarController& car, bool copy);
    void DriveCopy(carkit::CarController& car);
    void DampVelocity();

    engine::Ref<carkit::CarController> _carController;
    engine::Ref<net::NetworkView> _view;
    net::RejectLog _rejects;
};
