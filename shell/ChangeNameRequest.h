#pragma once
#include "platform/json/Fields.h"

#include <string>

namespace Orvanta {

// Body of the name change: {"name": "<name>"}.
struct ChangeNameRequest {
    std::string Name;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::ChangeNameRequest> {
    static constexpr auto value = json::fields(json::field("name", &Orvanta::ChangeNameRequest::Name));
};
