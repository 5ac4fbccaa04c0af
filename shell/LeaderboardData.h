#pragma once
#include "platform/json/Fields.h"
#include "shell/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace Orvanta {

// Answer of the leaderboard: {"status": ..., "results": [{"name", "points", "isMine"}, ...]}, best first.
// A missing "results" reads as no entries.
struct LeaderboardData {
    std::optional<std::string> Status;
    std::optional<std::vector<Result>> Results;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::LeaderboardData> {
    static constexpr auto value = json::fields(json::field("status", &Orvanta::LeaderboardData::Status),
                                               json::field("results", &Orvanta::LeaderboardData::Results));
};
