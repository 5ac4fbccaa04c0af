#include "online/NetworkObjectPolicy.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cctype>

namespace online {
namespace {

// A name of plain letters, digits, spaces, '-' and '_' (no path steps, no control bytes).
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '-' || c == '_';
    });
}

} // namespace

bool NetworkObjectPolicy::AllowedPath(std::string_view path) {
    if (path.starts_with(kCarPrefix)) return PlainName(path.substr(kCarPrefix.size()));
    if (path.starts_with(kCharacterPrefix)) {
        const std::string_view number = path.substr(kCharacterPrefix.size());
        return !number.empty() && number.size() <= 3 &&
               std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    return false;
}

bool NetworkObjectPolicy::Admit(int actor, std::string_view path) {
    auto warnOnce = [&](int bit, const std::string& text) {
        int& warned = _warned[actor];
        if (warned & bit) return;
        warned |= bit;
        engine::Log::Warning(text);
    };
    if (!AllowedPath(path)) {
        warnOnce(1, "Player " + std::to_string(actor) + " may not create \"" + std::string(path.substr(0, 80)) +
                        "\": only player cars and characters are made for peers");
        return false;
    }
    int& count = _counts[actor];
    if (count >= kMaxObjectsPerPlayer) {
        warnOnce(2, "Player " + std::to_string(actor) + " has " + std::to_string(count) +
                        " networked objects already; no more are made for it");
        return false;
    }
    ++count;
    return true;
}

void NetworkObjectPolicy::Release(int actor) {
    auto it = _counts.find(actor);
    if (it != _counts.end() && it->second > 0) --it->second;
}

int NetworkObjectPolicy::Count(int actor) const {
    auto it = _counts.find(actor);
    return it == _counts.end() ? 0 : it->second;
}

} // namespace online
