#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

#include <map>
#include <string>
#include <string_view>

// The animator of a HUD element (the banked-total pop-up, the message banner). What it draws is scene
// data that a headless run does not play, so it keeps the requests: the state it was told to play from
// the start and the triggers it was given, and raises them as events for whatever animates the element.
class SK_UIAnimator final : public engine::Behaviour {
public:
    // Plays the state with this hash from its start (0: the default state).
    void Play(int stateHash);
    void SetTrigger(std::string_view name);

    int playCount() const { return _playCount; }
    int lastPlayedState() const { return _lastPlayedState; }
    int TriggerCount(std::string_view name) const;

    engine::Event<int> played;                 // the state hash
    engine::Event<const std::string&> triggered; // the trigger's name

private:
    int _playCount = 0;
    int _lastPlayedState = -1;
    std::map<std::string, int, std::less<>> _triggers;
};
