#pragma once
#include "platform/engine/Behaviour.h"

namespace services {

// Stand-in for the render pipeline's temporal upscaler: a component on the camera's object that can only
// be switched on or off as a whole (its enabled flag). Nothing is drawn differently here; every switch is
// journalled so a run shows what the game decided.
class Upscaler final : public engine::Behaviour {
public:
    bool IsOn() const { return enabled(); }
    // Times the switch changed state.
    int SwitchCount() const { return _switchCount; }

protected:
    void OnBehaviourEnabledChanged() override;

private:
    int _switchCount = 0;
};

} // namespace services
