#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Orvanta {

// Whether a race is running, for code that must not depend on the drift game (the push message
// actions hold back during a race). The gameplay manager reports its race here; a manager that is
// gone no longer counts. Main thread only.
class RaceState {
public:
    RaceState() = delete;

    static bool IsRaceRunning() { return static_cast<bool>(_running); }
    // `race` is the component that runs the race; stopping one that is not the running one is ignored.
    static void SetRunning(engine::Component* race, bool running) {
        if (running) _running = race;
        else if (_running.Get() == race) _running = nullptr;
    }

private:
    static inline engine::Ref<engine::Component> _running;
};

} // namespace Orvanta
