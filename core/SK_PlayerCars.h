#pragma once
#include "platform/json/Fields.h"

#include <string>
#include <string_view>
#include <vector>

// The car catalogue: a settings asset loaded once by its class name ("SK_PlayerCars"). A car's position in
// playerCars is its car index everywhere in the game.
class SK_PlayerCars {
public:
    struct SelectablePlayerCars {
        std::string car; // the car model's template path, "Player Cars/" followed by the model's name
        int price = 0; // coins; 0 or less: free

        // The model's name: what the ownership key and the networked resource are made from.
        std::string_view CarName() const;
    };

    static constexpr std::string_view kCarPathPrefix = "Player Cars/";

    std::vector<SelectablePlayerCars> playerCars;

    int Count() const { return static_cast<int>(playerCars.size()); }
    // The entry at a car index, or null outside the catalogue.
    const SelectablePlayerCars* At(int carIndex) const;
    // A car index inside the catalogue: an index outside it is clamped to the nearest end with a warning
    // naming `what` (e.g. "Stored car index"). An empty catalogue gives 0 with an error.
    int ClampIndex(int carIndex, std::string_view what) const;

    // The loaded catalogue. A missing or unreadable asset logs an error and gives an empty catalogue; an
    // empty catalogue, a malformed template path or two cars of one name are reported once as errors.
    static const SK_PlayerCars& Instance();

private:
    // Set on the loaded object once it has been checked (main thread only, as the asset is).
    mutable bool _checked = false;
};

template <>
struct json::Fields<SK_PlayerCars::SelectablePlayerCars> {
    static constexpr auto value = fields(field("car", &SK_PlayerCars::SelectablePlayerCars::car),
                                         field("price", &SK_PlayerCars::SelectablePlayerCars::price));
};

template <>
struct json::Fields<SK_PlayerCars> {
    static constexpr auto value = fields(field("playerCars", &SK_PlayerCars::playerCars));
};
