#pragma once
#include "platform/json/Fields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Orvanta {

// One leaderboard entry as the service sends it. A null or missing name reads as empty.
struct Result {
    std::optional<std::string> Name;
    std::int32_t Points = 0;
    std::optional<bool> IsMine;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::Result> {
    static constexpr auto value = json::fields(json::field("name", &Orvanta::Result::Name),
                                               json::field("points", &Orvanta::Result::Points),
                                               json::field("isMine", &Orvanta::Result::IsMine));
};
