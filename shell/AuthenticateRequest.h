#pragma once
#include "platform/json/Fields.h"

#include <string>

namespace Orvanta {

// Body of the sign-in: {"udid": "<device id>"}.
struct AuthenticateRequest {
    std::string DeviceID;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::AuthenticateRequest> {
    static constexpr auto value = json::fields(json::field("udid", &Orvanta::AuthenticateRequest::DeviceID));
};
