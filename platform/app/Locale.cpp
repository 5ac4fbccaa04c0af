/*
 * Works out the culture name and region from the locale text. Both queries go through Parse, which
 * takes its text from LocaleText and cleans it up. Nothing is cached, so a changed environment or
 * override shows at the next call.
 */
#include "platform/app/Locale.h"

#include <cctype>
#include <cstdlib>

namespace device {
namespace {

struct LocaleState {
    bool overridden = false;
    std::optional<std::string> text;
};

LocaleState& State() {
    static LocaleState state;
    return state;
}

std::optional<std::string> LocaleText() {
    auto& s = State();
    // The flag is separate from the text so that an override of nullopt means "not set" instead of
    // falling through to the environment.
    if (s.overridden) return s.text;
    // A variable that is set but empty is passed over, and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return std::string(value);
    return std::nullopt;
}

bool IsLetters(const std::string& s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// language[_REGION][.codeset][@modifier]
struct Parts {
    std::string language;
    std::string region;
};

std::optional<Parts> Parse() {
    auto text = LocaleText();
    if (!text) return std::nullopt;
    // "ar_sa.UTF-8" is cut to "ar_sa", then split into "ar" and "sa", and the region is raised to
    // "SA". With neither mark present, the whole text is kept.
    std::string core = text->substr(0, text->find_first_of(".@"));
    if (core.empty() || core == "C" || core == "POSIX") return std::nullopt;
    Parts parts;
    auto sep = core.find_first_of("_-");
    parts.language = core.substr(0, sep);
    if (sep != std::string::npos) parts.region = core.substr(sep + 1);
    if (!IsLetters(parts.language)) return std::nullopt;
    // An unusable region is dropped but the language stays: "es_419" gives just "es".
    if (!parts.region.empty() && !(parts.region.size() == 2 && IsLetters(parts.region))) parts.region.clear();
    for (char& c : parts.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : parts.region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return parts;
}

} // namespace

std::optional<std::string> Locale::CultureName() {
    auto parts = Parse();
    if (!parts) return std::nullopt;
    return parts->region.empty() ? parts->language : parts->language + "-" + parts->region;
}

std::optional<std::string> Locale::Region() {
    auto parts = Parse();
    if (!parts || parts->region.empty()) return std::nullopt;
    return parts->region;
}

void Locale::SetLocaleText(std::optional<std::string> text) { State() = {true, std::move(text)}; }
void Locale::Reset() { State() = {}; }

} // namespace device
