#pragma once
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace json {

// Designer values checked against their meaning when a settings asset is loaded: a value outside
// its range (or not finite) is replaced by the asset's default, with an error naming the asset,
// the field and what it must be. A bad value is never used.
class AssetChecks {
public:
    explicit AssetChecks(std::string_view asset) : _asset(asset) {}

    // lo <= value <= hi.
    template <class T>
    void Within(std::string_view field, T& value, T fallback, T lo, T hi) {
        if (Finite(value) && value >= lo && value <= hi) return;
        Replace(field, value, fallback, fmt::format("from {} to {}", lo, hi));
    }
    // lo < value <= hi.
    template <class T>
    void AboveUpTo(std::string_view field, T& value, T fallback, T lo, T hi) {
        if (Finite(value) && value > lo && value <= hi) return;
        Replace(field, value, fallback, fmt::format("above {} and at most {}", lo, hi));
    }

private:
    template <class T>
    static bool Finite(T value) {
        if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
        else return true;
    }
    template <class T>
    void Replace(std::string_view field, T& value, T fallback, const std::string& rule) {
        engine::Log::Error(fmt::format("{}: {} is {}, must be {}; using {}", _asset, field, value, rule, fallback));
        value = fallback;
    }

    std::string _asset;
};

} // namespace json
