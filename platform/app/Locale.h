#pragma once
#include <optional>
#include <string>

namespace device {

// The device's current culture, as the locale environment names it ("ar_SA.UTF-8" -> "ar-SA").
class Locale {
public:
    Locale() = delete;

    // The culture name: from LC_ALL, else LC_MESSAGES, else LANG; none for the neutral "C" and "POSIX".
    static std::optional<std::string> CultureName();
    // The two-letter region of the culture in upper case ("SA"); none when the culture names no region.
    static std::optional<std::string> Region();

    // Tests: use this locale text (as the environment would give it) instead; none means "not set".
    static void SetLocaleText(std::optional<std::string> text);
    static void Reset();
};

} // namespace device
