#pragma once
#include "platform/json/Fields.h"

#include <optional>
#include <string>

namespace Orvanta {

// Answer of the sign-in: {"results": "<token>"}. Empty when the member is missing or null.
struct AuthenticateResponse {
    std::optional<std::string> UserAuthToken;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::AuthenticateResponse> {
    static constexpr auto value =
        json::fields(json::field("results", &Orvanta::AuthenticateResponse::UserAuthToken));
};
