#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace engine {
class Transform;
}

namespace character {

// What moves a character this step: a stick (x right, y forward, length up to 1, relative to the
// camera's heading when one is set), run and jump.
struct CharacterInputs {
    engine::Vector2 move;
    bool run = false;
    bool jump = false;
};

// A third-person walker on flat ground: the stick moves the character at walk or run speed relative to
// the view's heading and turns it to face where it goes; a jump lifts it and gravity brings it back to
// the ground height it stood on. Sets the animator's "isWalking", "isRunning", "isJumping" and
// "isGrounded". Disabled, it leaves the character where it is. Main thread only.
class ThirdPersonController final : public engine::Script {
public:
    float walkSpeed = 2.0f;        // m/s
    float runSpeed = 4.0f;         // m/s
    float jumpSpeed = 5.0f;        // m/s upward at take-off
    float gravity = 9.81f;         // m/s²
    float turnRate = 10.0f;        // 1/s: share of the turn made per second
    CharacterInputs inputs;        // set by the on-screen sticks or a script
    engine::Ref<engine::Transform> viewHeading;  // the follow camera: the stick is relative to it

    bool isGrounded() const { return _verticalSpeed == 0.0f; }
    engine::Vector3 velocity() const { return _velocity; }

protected:
    void OnEnabled() override;
    void OnPhysicsStep() override;

private:
    engine::Vector3 _velocity;
    float _verticalSpeed = 0.0f;
    float _groundY = 0.0f;
};

// A camera rig that stays behind and above its follow target, looking at its look-at target.
class FollowCamera final : public engine::Script {
public:
    engine::Ref<engine::Transform> follow;
    engine::Ref<engine::Transform> lookAt;
    engine::Vector3 offset{0.0f, 2.0f, -4.0f};  // in the follow target's frame

protected:
    void OnAfterFrame() override;
};

} // namespace character
