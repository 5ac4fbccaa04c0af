/*
 * Puts the prop's rigid body to sleep at start, if it has one.
 */
#include "core/SK_Prop.h"

#include "platform/engine/GameObject.h"

void SK_Prop::OnStarted() {
    rigid = GetComponent<physics::Rigidbody>();
    if (physics::Rigidbody* body = rigid.Get()) body->Sleep();
}
