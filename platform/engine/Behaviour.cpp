/*
 * Stores a component's on/off flag and calls the change hook only when the value really changes,
 * after storing it.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/GameObject.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    OnBehaviourEnabledChanged();
}

bool Behaviour::isActiveAndEnabled() const { return _enabled && gameObject().activeInHierarchy(); }

} // namespace engine
