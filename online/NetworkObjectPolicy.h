#pragma once
#include <string>
#include <string_view>

namespace online {

// Which networked objects a peer may have made on this client: only player cars ("Player Cars/...")
// and on-foot characters ("Prefabs/Characters/MainCharacter_<n>"), and at most kMaxObjectsPerPlayer of
// them per player alive at a time. The room client asks before it builds what a peer instantiates.
class NetworkObjectPolicy {
public:
    static constexpr int kMaxObjectsPerPlayer = 4;  // a car and a character, with room for a respawn
    static constexpr std::string_view kCarPrefix = "Player Cars/";
    static constexpr std::string_view kCharacterPrefix = "Prefabs/Characters/MainCharacter_";

    static bool AllowedPath(std::string_view resourcePath);
    // True when `actor` may have one more object of this path; a refusal is logged once per player and
    // cause.
    [[nodiscard]] static bool Admit(int actor, std::string_view resourcePath);
    // The player's networked objects alive now.
    static int LiveObjects(int actor);
    // Makes the room client ask this policy.
    static void Install();
};

} // namespace online
