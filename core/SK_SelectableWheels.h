#pragma once
#include "core/SK_UnusedAssets.h"
#include "platform/json/Fields.h"

#include <string>
#include <vector>

// Wheels offered with a price (template path and coins), a settings asset "SK_SelectableWheels".
class SK_SelectableWheels {
public:
    struct Wheels {
        std::string wheel;  // template path
        int price = 0;      // coins
    };
    std::vector<Wheels> wheels;

    static const SK_SelectableWheels* Instance() {
        return SK_LoadOptionalAsset<SK_SelectableWheels>("SK_SelectableWheels");
    }
};

template <>
struct json::Fields<SK_SelectableWheels::Wheels> {
    static constexpr auto value =
        fields(field("wheel", &SK_SelectableWheels::Wheels::wheel), field("price", &SK_SelectableWheels::Wheels::price));
};

template <>
struct json::Fields<SK_SelectableWheels> {
    static constexpr auto value = fields(field("wheels", &SK_SelectableWheels::wheels));
};
