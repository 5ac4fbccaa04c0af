/*
 * Moves a character in two stages. Each frame checks the ground, turns the stick into a pending
 * target pose, updates the animator and handles the jump; the physics step then hands the pending
 * pose to the body. Copies of other players' characters stop at the top of the frame, so they
 * never have a pending pose.
 */
#include "online/CharacterControllerMultiplayer.h"

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"

#include <algorithm>

namespace Orvanta {

// A character without a network view counts as the player's own, so the walker also works offline.
bool CharacterControllerMultiplayer::IsCopy() const {
    const auto* view = GetComponent<net::NetworkView>();
    return view && !view->IsMine();
}

void CharacterControllerMultiplayer::OnStarted() {
    // References set beforehand are kept; only missing ones are looked up on this object.
    if (!rb) rb = GetComponent<physics::Rigidbody>();
    if (!animator) animator = GetComponent<anim::Animator>();
    if (ui::Button* button = runButton.Get()) {
        // The click checks that the walker still exists before it flips the mode.
        _runClickId = button->onClick.AddListener([self = engine::Ref<CharacterControllerMultiplayer>(this)] {
            if (CharacterControllerMultiplayer* live = self.Get()) live->isRunning = !live->isRunning;
        });
        // Remembered separately, because runButton is public and may point elsewhere by the time
        // the listener is removed.
        _subscribedButton = button;
    }
}

void CharacterControllerMultiplayer::OnDestroyed() {
    if (ui::Button* button = _subscribedButton.Get()) button->onClick.RemoveListener(_runClickId);
}

void CharacterControllerMultiplayer::OnFrame() {
    if (IsCopy()) return;
    isGrounded = CheckGround();
    // The state is logged when it changes, not on every frame.
    if (_loggedGrounded != static_cast<int>(isGrounded)) {
        engine::Log::Info(isGrounded ? "Character is grounded" : "Character is NOT grounded");
        _loggedGrounded = static_cast<int>(isGrounded);
    }
    Move(engine::Time::deltaTime());
    UpdateAnimator();
    // Uses the ground check made at the top of this frame, so a press in the air is dropped and
    // not saved for landing.
    if (input::Input::GetButtonDown("Jump") && isGrounded) Jump();
}

bool CharacterControllerMultiplayer::CheckGround() const {
    const engine::Transform* feet = groundCheck.Get();
    // Without a feet transform or a physics world the character counts as airborne and cannot
    // jump.
    if (!feet || !physics::PhysicsWorld::Exists()) return false;
    // The character's own body is passed along to be left out; otherwise its collider could count
    // as ground.
    return !physics::PhysicsWorld::Get()
                .OverlapSphere(feet->position(), groundCheckRadius, groundLayer,
                               physics::QueryTriggerInteraction::Ignore, rb.Get())
                .empty();
}

void CharacterControllerMultiplayer::Move(float deltaSeconds) {
    physics::Rigidbody* body = rb.Get();
    if (!body || joystickInput.magnitude() <= kDeadZone) return;
    const float speed = isRunning ? runSpeed : walkSpeed;
    // Normalized, so past the dead zone the stick gives direction only: half tilt walks as fast as
    // full tilt.
    const engine::Vector3 direction = engine::Vector3{joystickInput.x, 0.0f, joystickInput.y}.normalized();
    // The body moves at the next physics step: frames before it add up instead of replacing each other.
    const engine::Vector3 from = _pendingMove ? _pendingMove->position : body->position();
    const engine::Quaternion facing = _pendingMove ? _pendingMove->rotation : body->rotation();
    // A frame of 0.02 s turns a fifth of the remaining way; from 0.1 s on the turn is completed at
    // once.
    const float turn = std::clamp(deltaSeconds * kTurnPerSecond, 0.0f, 1.0f);
    // Walking at 2 m/s, a 0.02 s frame adds 0.04 m. Three such frames before one physics step add
    // up to 0.12 m.
    _pendingMove = PendingMove{from + direction * speed * deltaSeconds,
                               engine::Quaternion::Slerp(facing, engine::Quaternion::LookRotation(direction), turn)};
}

void CharacterControllerMultiplayer::OnPhysicsStep() {
    physics::Rigidbody* body = rb.Get();
    if (!_pendingMove || !body) return;
    body->MovePosition(_pendingMove->position);
    body->MoveRotation(_pendingMove->rotation);
    // Each target is used once; kept, it would go on pulling the body back to an old place.
    _pendingMove.reset();
}

void CharacterControllerMultiplayer::UpdateAnimator() {
    anim::Animator* a = animator.Get();
    if (!a) return;
    const bool moving = joystickInput.magnitude() > kDeadZone;
    a->SetBool("isWalking", moving && !isRunning);
    a->SetBool("isRunning", moving && isRunning);
    a->SetBool("isGrounded", isGrounded);
    // Also true while falling off an edge, not only after a jump.
    a->SetBool("isJumping", !isGrounded);
}

void CharacterControllerMultiplayer::Jump() {
    physics::Rigidbody* body = rb.Get();
    if (!body) return;
    engine::Vector3 velocity = body->velocity();
    // Clearing the vertical speed makes each jump equally strong. The impulse then adds jumpForce
    // divided by mass: 5 N·s gives a 2 kg body 2.5 m/s.
    velocity.y = 0.0f;
    body->SetVelocity(velocity);
    body->AddForce(engine::Vector3::up() * jumpForce, physics::ForceMode::Impulse);
}

} // namespace Orvanta
