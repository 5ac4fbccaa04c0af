#pragma once
#include "platform/json/Fields.h"

#include <cstdint>

namespace Orvanta {

// Body of the points registration: {"points": <int>}. Built and sent by the gameplay manager.
struct RegisterPointsRequest {
    std::int32_t Points = 0;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::RegisterPointsRequest> {
    static constexpr auto value = json::fields(json::field("points", &Orvanta::RegisterPointsRequest::Points));
};
