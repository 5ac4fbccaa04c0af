#pragma once
#include <map>
#include <string>
#include <string_view>

namespace online {

// Which networked objects a peer may have made on this client: only player cars ("Player Cars/...")
// and on-foot characters ("Prefabs/Characters/MainCharacter_<n>"), and at most kMaxObjectsPerPlayer of
// them per player at a time. The room transport asks before it builds what a peer instantiates.
class NetworkObjectPolicy {
public:
    static constexpr int kMaxObjectsPerPlayer = 4;  // a car and a character, with room for a respawn
    static constexpr std::string_view kCarPrefix = "Player Cars/";
    static constexpr std::string_view kCharacterPrefix = "Prefabs/Characters/MainCharacter_";

    static bool AllowedPath(std::string_view resourcePath);
    // True (and counted) when `actor` may have one more object of this path; false is logged once per
    // player and cause.
    [[nodiscard]] bool Admit(int actor, std::string_view resourcePath);
    // One of the player's objects is gone.
    void Release(int actor);
    // The player left: its objects are gone.
    void Forget(int actor) { _counts.erase(actor); }
    int Count(int actor) const;

private:
    std::map<int, int> _counts;
    std::map<int, int> _warned;  // bit 1: path, bit 2: bound
};

} // namespace online
