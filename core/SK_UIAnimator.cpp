/*
 * Records play and trigger requests, updating the counts before raising each event, so a listener
 * already reads the new values.
 */
#include "core/SK_UIAnimator.h"

void SK_UIAnimator::Play(int stateHash) {
    ++_playCount;
    _lastPlayedState = stateHash;
    played.Raise(stateHash);
}

void SK_UIAnimator::SetTrigger(std::string_view name) {
    auto it = _triggers.find(name);
    // Only a name not seen before is copied into a string.
    if (it == _triggers.end()) it = _triggers.emplace(std::string(name), 0).first;
    ++it->second;
    triggered.Raise(it->first);
}

int SK_UIAnimator::TriggerCount(std::string_view name) const {
    auto it = _triggers.find(name);
    return it == _triggers.end() ? 0 : it->second;
}
