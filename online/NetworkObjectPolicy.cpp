/*
 * Decides whether an object a peer asks for is built here, first by the shape of its path and then
 * by how many objects that player already owns. Install puts the decision into the room client's
 * hook, and refusals go through one shared log that keeps the two causes apart.
 */
#include "online/NetworkObjectPolicy.h"

#include "platform/net/NetworkView.h"
#include "platform/net/RejectLog.h"
#include "platform/net/ServiceClient.h"

#include <algorithm>
#include <cctype>

namespace online {
namespace {

// A name of plain letters, digits, spaces, '-' and '_' (no path steps, no control bytes).
bool PlainName(std::string_view name) {
    // Neither '/' nor '.' is in the accepted set, so "Player Cars/../x" fails at its first dot.
    // The bytes are read as unsigned char because isalnum is undefined for negative values.
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '-' || c == '_';
    });
}

net::RejectLog& Rejects() {
    static net::RejectLog rejects;
    return rejects;
}

} // namespace

bool NetworkObjectPolicy::AllowedPath(std::string_view path) {
    if (path.starts_with(kCarPrefix)) return PlainName(path.substr(kCarPrefix.size()));
    if (path.starts_with(kCharacterPrefix)) {
        const std::string_view number = path.substr(kCharacterPrefix.size());
        // One to three digits pass: "MainCharacter_12" is accepted, "MainCharacter_1a" and
        // "MainCharacter_1234" are not.
        return !number.empty() && number.size() <= 3 &&
               std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    return false;
}

int NetworkObjectPolicy::LiveObjects(int actor) {
    const auto views = net::NetworkView::All();
    return static_cast<int>(
        std::count_if(views.begin(), views.end(), [actor](const net::NetworkView* v) { return v->ownerActor() == actor; }));
}

bool NetworkObjectPolicy::Admit(int actor, std::string_view path) {
    if (!AllowedPath(path)) {
        Rejects().Warn(actor, "path",
                       "Player " + std::to_string(actor) + " may not create \"" + std::string(path.substr(0, 80)) +
                           "\": only player cars and characters are made for peers");
        return false;
    }
    // The count leaves out the object being asked for: with three alive a fourth is admitted, with
    // four the request is refused.
    if (LiveObjects(actor) >= kMaxObjectsPerPlayer) {
        Rejects().Warn(actor, "bound",
                       "Player " + std::to_string(actor) + " has " + std::to_string(kMaxObjectsPerPlayer) +
                           " networked objects already; no more are made for it");
        return false;
    }
    return true;
}

void NetworkObjectPolicy::Install() {
    net::ServiceClient::admitPeerObject = [](int actor, const std::string& path) { return Admit(actor, path); };
}

} // namespace online
