/*
 * Checks and escapes text before it is used in links, working byte by byte on ASCII rules; the
 * checks only answer yes or no and leave reporting to the caller.
 */
#include "shell/SafeLinks.h"

#include "platform/text/LogText.h"

#include <cctype>

namespace Orvanta {
namespace {

// isalnum depends on the locale, so the bound keeps bytes from 0x80 up out in every locale.
bool IsAsciiAlnum(unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; }

} // namespace

bool SafeLinks::IsHttpsLink(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // Requiring more than the scheme also guarantees that the character read after it below
    // exists.
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    const char first = url[kScheme.size()];
    return first != '/' && first != '?' && first != '#';
}

bool SafeLinks::IsPackageName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!IsAsciiAlnum(c) && c != '.' && c != '_') return false;
    return true;
}

std::string SafeLinks::PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // A space, 0x20, becomes "%20" from its high and low four bits; a multi-byte UTF-8 character
    // is escaped one byte at a time.
    for (unsigned char c : value) {
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string SafeLinks::ForLog(std::string_view text, std::size_t maxBytes) { return text::ForLog(text, maxBytes); }

} // namespace Orvanta
