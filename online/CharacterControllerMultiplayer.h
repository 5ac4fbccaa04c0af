#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/LayerMask.h"

#include <optional>

namespace anim {
class Animator;
}
namespace physics {
class Rigidbody;
}
namespace ui {
class Button;
}

namespace Orvanta {

// A simple rigid-body walker a character model may carry beside the third-person controller: a
// sphere under the feet tells whether it stands on `groundLayer`, the "Jump" button makes a grounded
// character jump, the run button switches between walking and running, and the stick in
// `joystickInput` (which nothing in the game writes) moves and turns the body. Sets the animator's
// "isWalking", "isRunning", "isGrounded" and "isJumping". Only the player who owns the character
// drives it; a copy of another player's character is left alone. Main thread only.
class CharacterControllerMultiplayer final : public engine::Script {
public:
    static constexpr float kDeadZone = 0.1f;       // stick length below which it does not move
    static constexpr float kTurnPerSecond = 10.0f; // share of the turn made per second

    float walkSpeed = 2.0f;  // m/s
    float runSpeed = 4.0f;   // m/s
    float jumpForce = 5.0f;  // N·s, upward impulse
    engine::Ref<engine::Transform> groundCheck;
    float groundCheckRadius = 0.3f;  // m
    physics::LayerMask groundLayer;
    engine::Ref<ui::Button> runButton;
    engine::Ref<physics::Rigidbody> rb;
    engine::Ref<anim::Animator> animator;
    bool isRunning = false;
    bool isGrounded = false;
    engine::Vector2 joystickInput;  // x right, y forward

protected:
    void OnStarted() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

private:
    bool IsCopy() const;
    bool CheckGround() const;
    void Move(float deltaSeconds);
    void UpdateAnimator();
    void Jump();

    struct PendingMove {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    std::optional<PendingMove> _pendingMove;  // where the body goes at the next physics step
    int _runClickId = 0;
    engine::Ref<ui::Button> _subscribedButton;
    int _loggedGrounded = -1;  // the grounded state last logged, -1 before the first
};

} // namespace Orvanta
