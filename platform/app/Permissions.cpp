/*
 * Plays the part of the system's permission dialog with a set of granted names and one scripted
 * answer for all requests. A request is recorded, journaled and answered before the call returns,
 * so HasUserAuthorized can be asked straight after.
 */
#include "platform/app/Permissions.h"

#include "platform/services/Journal.h"

#include <algorithm>
#include <set>

namespace device {
namespace {

struct PermissionState {
    std::set<std::string, std::less<>> granted;
    PermissionAnswer answer = PermissionAnswer::Grant;
    std::vector<std::string> requests;
};

PermissionState& State() {
    static PermissionState state;
    return state;
}

} // namespace

bool Permissions::HasUserAuthorized(std::string_view permission) { return State().granted.contains(permission); }

void Permissions::RequestUserPermission(std::string_view permission) {
    auto& s = State();
    s.requests.emplace_back(permission);
    const char* answer = s.answer == PermissionAnswer::Grant ? "granted" : s.answer == PermissionAnswer::Deny ? "denied" : "none";
    services::Journal::Record("permission_request", {{"permission", std::string(permission)}, {"answer", answer}});
    // Deny and NoAnswer leave the set alone, so a permission granted earlier stays granted even if
    // a later request is denied.
    if (s.answer == PermissionAnswer::Grant) s.granted.emplace(permission);
}

void Permissions::SetGranted(std::string_view permission, bool granted) {
    auto& s = State();
    // Revoking looks up the entry first, so a name that was never granted changes nothing.
    if (granted)
        s.granted.emplace(permission);
    else if (auto it = s.granted.find(permission); it != s.granted.end())
        s.granted.erase(it);
}

void Permissions::SetAnswer(PermissionAnswer answer) { State().answer = answer; }
const std::vector<std::string>& Permissions::requests() { return State().requests; }
void Permissions::Reset() { State() = {}; }

} // namespace device
