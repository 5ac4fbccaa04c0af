#pragma once
#include "platform/engine/Behaviour.h"

// A clip player beside a HUD element, playing its one default clip (the legacy animation a text
// label flashes with). What the clip draws is scene data; the element only starts it and asks
// whether it still plays.
class SK_LegacyAnimation : public engine::Behaviour {
public:
    virtual bool isPlaying() const = 0;
    // Plays the default clip from its start; false when there is none.
    virtual bool Play() = 0;
};
