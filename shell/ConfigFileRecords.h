/*
 * Maps the remote configuration JSON onto nested structs: a root holding the force-update block,
 * which holds one optional record for each platform. The json::Fields specialisations tie each
 * JSON key to a struct member, so a new member needs an entry there as well as a declaration.
 */
#pragma once
#include "platform/json/Fields.h"

#include <optional>
#include <string>

namespace Orvanta {

// The remote configuration file: {"forceUpdate": {"ios": {...}, "android": {...}}}. A missing member
// reads as absent (no object, false, no text).
struct Android {
    bool Enabled = false;
    std::optional<std::string> AppVersion;
    std::optional<std::string> OsVersion;
    bool IsCancellable = false;
    std::optional<std::string> PreviewURL;
};

// The same members as Android; read and not used.
struct Ios : Android {};

// The types are qualified with Orvanta:: because each member bears the name of its own type and
// hides it inside the struct.
struct ForceUpdate {
    std::optional<Orvanta::Ios> Ios;
    std::optional<Orvanta::Android> Android;
};

struct Root {
    std::optional<Orvanta::ForceUpdate> ForceUpdate;
};

} // namespace Orvanta

template <>
struct json::Fields<Orvanta::Android> {
    using A = Orvanta::Android;
    static constexpr auto value = json::fields(
        json::field("enabled", &A::Enabled), json::field("appVersion", &A::AppVersion),
        json::field("osVersion", &A::OsVersion), json::field("isCancellable", &A::IsCancellable),
        json::field("previewURL", &A::PreviewURL));
};

template <>
struct json::Fields<Orvanta::Ios> {
    // Pointers to members of Android also work on an Ios object, since Ios derives from it.
    static constexpr auto value = json::Fields<Orvanta::Android>::value;
};

template <>
struct json::Fields<Orvanta::ForceUpdate> {
    static constexpr auto value = json::fields(json::field("ios", &Orvanta::ForceUpdate::Ios),
                                               json::field("android", &Orvanta::ForceUpdate::Android));
};

template <>
struct json::Fields<Orvanta::Root> {
    static constexpr auto value = json::fields(json::field("forceUpdate", &Orvanta::Root::ForceUpdate));
};
