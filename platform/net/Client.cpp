/*
 * Keeps the list of callback targets and calls them in order of registration, tolerating changes
 * to the list from inside a callback.
 */
#include "platform/net/Client.h"

#include <algorithm>

namespace net {

void Client::AddCallbackTarget(ClientCallbacks& target) {
    if (!HasCallbackTarget(target)) _targets.push_back({&target, _nextRegistration++});
}

void Client::RemoveCallbackTarget(ClientCallbacks& target) {
    std::erase_if(_targets, [&](const Target& t) { return t.callbacks == &target; });
}

bool Client::HasCallbackTarget(const ClientCallbacks& target) const {
    return std::any_of(_targets.begin(), _targets.end(), [&](const Target& t) { return t.callbacks == &target; });
}

void Client::Dispatch(const std::function<void(ClientCallbacks&)>& call) {
    // Iterates over a copy, because a callback may add or remove targets and so invalidate
    // iterators.
    const auto snapshot = _targets;
    for (const Target& entry : snapshot) {
        // Comparing the number as well skips a target removed and added again meanwhile.
        bool stillThere = std::any_of(_targets.begin(), _targets.end(), [&](const Target& t) {
            return t.callbacks == entry.callbacks && t.registration == entry.registration;
        });
        if (stillThere) call(*entry.callbacks);
    }
}

} // namespace net
