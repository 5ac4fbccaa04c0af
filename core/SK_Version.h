#pragma once
#include <string_view>

// The drift game layer's own version.
class SK_Version {
public:
    SK_Version() = delete;
    static constexpr std::string_view version = "1.0.0";
};
