/*
 * Moves a character over flat ground from stick input and keeps a camera on a target. Each physics
 * step works out a heading, applies any jump, moves and turns the object, then passes the
 * resulting state to the animator. The ground is one remembered height, not a collision query.
 */
#include "platform/character/ThirdPersonController.h"

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace character {

void ThirdPersonController::OnEnabled() {
    // Enabling in mid-air makes that height the ground from then on.
    _groundY = transform().position().y;
    _verticalSpeed = 0.0f;
    _velocity = {};
}

void ThirdPersonController::OnPhysicsStep() {
    const float dt = engine::Time::fixedDeltaTime();
    engine::Vector2 stick = inputs.move;
    // A NaN here would spread into the position and stay there.
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = {};
    // Capped so diagonals are no faster: (1, 1) has length 1.41 but counts as 1, while half a
    // stick gives half speed.
    const float amount = std::min(1.0f, std::sqrt(stick.x * stick.x + stick.y * stick.y));
    const bool moving = amount > 0.1f;

    engine::Vector3 forward = engine::Vector3::forward();
    if (const engine::Transform* view = viewHeading.Get()) {
        engine::Vector3 f = view->forward();
        f.y = 0.0f;
        // A view looking straight up or down has no level heading, so world forward stands in.
        if (f.magnitude() > 1e-4f) forward = f.normalized();
    }
    const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), forward);
    engine::Vector3 direction;
    if (moving) direction = (forward * stick.y + right * stick.x).normalized();
    const float speed = (inputs.run ? runSpeed : walkSpeed) * amount;
    _velocity = direction * (moving ? speed : 0.0f);

    if (inputs.jump && isGrounded()) _verticalSpeed = jumpSpeed;
    // Cleared even when no jump began, so a press in the air is not saved for landing.
    inputs.jump = false;
    engine::Vector3 position = transform().position() + _velocity * dt;
    if (_verticalSpeed != 0.0f) {
        // Speed drops before it is used: at 5 m/s, gravity 10 and dt 0.02, the first rise is 4.8 *
        // 0.02 = 0.096 m.
        _verticalSpeed -= gravity * dt;
        position.y += _verticalSpeed * dt;
        if (position.y <= _groundY) {
            position.y = _groundY;
            _verticalSpeed = 0.0f;
        }
    }
    engine::Quaternion rotation = transform().rotation();
    if (moving) {
        const engine::Quaternion facing = engine::Quaternion::LookRotation(direction);
        // Turns by a share of the remaining angle: turnRate 10 at dt 0.02 covers a fifth per step.
        rotation = engine::Quaternion::Slerp(rotation, facing, std::clamp(dt * turnRate, 0.0f, 1.0f));
    }
    transform().SetPositionAndRotation(position, rotation);

    if (auto* animator = GetComponent<anim::Animator>()) {
        animator->SetBool("isWalking", moving && !inputs.run);
        animator->SetBool("isRunning", moving && inputs.run);
        animator->SetBool("isJumping", !isGrounded());
        animator->SetBool("isGrounded", isGrounded());
    }
}

void FollowCamera::OnAfterFrame() {
    const engine::Transform* target = follow.Get();
    if (!target) return;
    // The offset is in the target's space, so the camera swings round with it; moving comes before
    // aiming because the aim depends on the new position.
    transform().SetPosition(target->TransformPoint(offset));
    if (const engine::Transform* look = lookAt.Get()) transform().LookAt(look->position());
}

} // namespace character
