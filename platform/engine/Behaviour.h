#pragma once
#include "platform/engine/Component.h"

namespace engine {

// A component that can be switched on and off.
class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in its hierarchy.
    bool isActiveAndEnabled() const;

protected:
    virtual void OnBehaviourEnabledChanged() {}

private:
    bool _enabled = true;
};

} // namespace engine
