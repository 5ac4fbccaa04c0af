#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace engine {

class GameObject;
class Component;

struct ContactPoint {
    Vector3 point;   // world, metres
    Vector3 normal;  // world, pointing from the other collider towards this one
    float separation = 0.0f; // metres, negative when penetrating
    float impulse = 0.0f;    // newton-seconds applied at this point
    int thisColliderId = 0;  // instance ids of the receiver's collider and the other one
    int otherColliderId = 0;
};

// What a collision hook receives: the other side, as seen from the receiver.
struct Collision {
    Ref<GameObject> gameObject;   // the other object
    Ref<Component> collider;      // the other collider
    Ref<Component> rigidbody;     // the other body, when it has one
    Vector3 impulse;              // total impulse of this step, newton-seconds
    Vector3 relativeVelocity;     // other minus this, m/s
    std::vector<ContactPoint> contacts;
};

} // namespace engine
