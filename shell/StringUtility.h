#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta {

// String helpers of the maker's layer.
class StringUtility {
public:
    StringUtility() = delete;

    // True for a missing or empty string.
    static bool IsNullOrEmpty(const char* str) { return str == nullptr || *str == '\0'; }
    static bool IsNullOrEmpty(const std::string& str) { return str.empty(); }
    static bool IsNullOrEmpty(std::string_view str) { return str.empty(); }
    static bool IsNullOrEmpty(const std::optional<std::string>& str) { return !str || str->empty(); }
};

} // namespace Orvanta
