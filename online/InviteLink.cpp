/*
 * Builds invite links from a room, password and player name, and reads them back from text that
 * may come from anywhere. Parse works in stages, each ending with a reason on failure: total
 * length, then scheme and host in QueryOf, then splitting and unescaping in Pairs, then the limits
 * of each value in CheckValue. ForLog goes through the same QueryOf and Pairs, so it recognises
 * the password under the same key as Parse does. FormEscape and FormUnescape are the two
 * directions of one encoding and must change together.
 */
#include "online/InviteLink.h"

#include "shell/Constants.h"
#include "shell/SafeLinks.h"

#include <optional>
#include <vector>

namespace Orvanta {
namespace {

using Parsed = engine::Result<InviteLink>;

constexpr std::string_view kRoomToken = "##ROOM_NAME##";
constexpr std::string_view kPassToken = "##ROOM_PASS##";
constexpr std::string_view kPlayerToken = "##PLAYER_NAME##";

// Only the first occurrence is replaced, and a text without the token stays as it is.
void ReplaceFirst(std::string& text, std::string_view token, std::string_view value) {
    if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, independent of the locale; other bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xC3 shifted right by 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 matches no pattern and gives 0, which is refused.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point allowed for each length, indexed by n, which refuses overlong
        // forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes require. Surrogates and
        // values above 0x10FFFF are refused as well.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

bool HasControlCharacters(std::string_view s) {
    // The bytes are read as unsigned; as signed char, those from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// One query item in two forms: decoded for comparing and checking, raw for the log. The raw views
// point into the caller's link text and are valid only as long as it is.
struct Pair {
    std::string key;
    std::string value;
    std::string_view rawKey, rawValue;
};

// The link's scheme and host, and the query's raw text, or the reason it is not one of ours.
engine::Result<std::string_view> QueryOf(std::string_view url) {
    using R = engine::Result<std::string_view>;
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return R::Fail("not an absolute link");
    if (!EqualsNoCase(url.substr(0, colon), InviteLink::kScheme)) return R::Fail("another scheme");
    std::string_view rest = url.substr(colon + 3);
    // The fragment is cut off before the question mark is looked for, so a "?" behind "#" does not
    // start a query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    auto question = rest.find('?');
    std::string_view host = rest.substr(0, question);
    // One trailing slash is accepted, so the host may be followed by "/?" or by "?" alone.
    if (!host.empty() && host.back() == '/') host.remove_suffix(1);
    if (!EqualsNoCase(host, InviteLink::kHost)) return R::Fail("not a join link");
    if (question == std::string_view::npos) return R::Fail("no query");
    // The result stays a view into `url`; ForLog subtracts the two data pointers to find where the
    // query begins, so a copy would break it.
    return R::Ok(rest.substr(question + 1));
}

engine::Result<std::vector<Pair>> Pairs(std::string_view query) {
    using R = engine::Result<std::vector<Pair>>;
    std::vector<Pair> pairs;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty items are skipped: "a=1&&b" gives a with "1" and b with an empty value.
        if (item.empty()) continue;
        // Only the first "=" separates, so "room=a=b" has the value "a=b".
        auto eq = item.find('=');
        std::string_view rawKey = item.substr(0, eq);
        std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        auto key = InviteLink::FormUnescape(rawKey);
        auto value = InviteLink::FormUnescape(rawValue);
        // One bad escape refuses the whole link, even under a key that Parse does not use.
        if (!key) return R::Fail(key.error());
        if (!value) return R::Fail(value.error());
        pairs.push_back({std::move(key).value(), std::move(value).value(), rawKey, rawValue});
    }
    return R::Ok(std::move(pairs));
}

// The first value of `key`; a repeated key does not override it.
const Pair* Find(const std::vector<Pair>& pairs, std::string_view key) {
    for (const Pair& p : pairs)
        if (p.key == key) return &p;
    return nullptr;
}

// A returned text is the reason for refusal; an empty optional means success. The reasons name the
// field and the rule but not the value, which matters because DeepLinkHandler logs them. A missing
// value and an empty one are treated alike.
std::optional<std::string> CheckValue(const char* name, const Pair* pair, std::size_t maxBytes, bool required, std::string& out) {
    if (!pair || pair->value.empty()) {
        if (required) return std::string("no ") + name;
        out.clear();
        return std::nullopt;
    }
    // Counts decoded bytes, so "%20" counts as one and a two-byte letter as two.
    if (pair->value.size() > maxBytes) return std::string(name) + " longer than " + std::to_string(maxBytes) + " bytes";
    if (!IsValidUtf8(pair->value)) return std::string(name) + " is not UTF-8 text";
    if (HasControlCharacters(pair->value)) return std::string(name) + " holds control characters";
    out = pair->value;
    return std::nullopt;
}

} // namespace

std::string InviteLink::FormEscape(std::string_view value) {
    std::string escaped = SafeLinks::PercentEncode(value);
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // "a b" arrives here as "a%20b" and leaves as "a+b". Near the end the comparison sees
        // fewer than three characters and simply does not match.
        if (escaped.compare(i, 3, "%20") == 0) {
            out.push_back('+');
            i += 2;
        } else {
            out.push_back(escaped[i]);
        }
    }
    return out;
}

engine::Result<std::string> InviteLink::FormUnescape(std::string_view escaped) {
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must be there: "%4" has size 2 and fails, while "%41" passes and gives 4
            // * 16 + 1 = 65, the letter A.
            if (i + 2 >= escaped.size()) return engine::Result<std::string>::Fail("a bad escape");
            int h = HexDigit(escaped[i + 1]), l = HexDigit(escaped[i + 2]);
            if (h < 0 || l < 0) return engine::Result<std::string>::Fail("a bad escape");
            out.push_back(static_cast<char>(h * 16 + l));
            // Skips the two digits, so decoded text is not decoded again: "%2541" becomes "%41".
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return engine::Result<std::string>::Ok(std::move(out));
}

std::string InviteLink::Build(std::string_view room, std::string_view password, std::string_view player) {
    std::string link(Constants::DeepLink::INVITE_DEEP_LINK);
    // Escaping leaves no "#", "&" or "=", so no value can add a placeholder or a key of its own.
    ReplaceFirst(link, kRoomToken, FormEscape(room));
    ReplaceFirst(link, kPassToken, FormEscape(password));
    ReplaceFirst(link, kPlayerToken, FormEscape(player));
    return link;
}

engine::Result<InviteLink> InviteLink::Parse(std::string_view url) {
    // The length is checked first, which bounds the work and memory of all later stages.
    if (url.size() > kMaxLinkBytes) return Parsed::Fail("longer than " + std::to_string(kMaxLinkBytes) + " bytes");
    auto query = QueryOf(url);
    if (!query) return Parsed::Fail(query.error());
    auto pairs = Pairs(query.value());
    if (!pairs) return Parsed::Fail(pairs.error());
    InviteLink invite;
    if (auto bad = CheckValue("room", Find(pairs.value(), "room"), kMaxRoomBytes, true, invite.room)) return Parsed::Fail(*bad);
    if (auto bad = CheckValue("player", Find(pairs.value(), "player"), kMaxPlayerBytes, true, invite.player)) return Parsed::Fail(*bad);
    // Only the password may be missing; the invite then carries an empty one.
    if (auto bad = CheckValue("pass", Find(pairs.value(), "pass"), kMaxPasswordBytes, false, invite.password)) return Parsed::Fail(*bad);
    return Parsed::Ok(std::move(invite));
}

std::string InviteLink::ForLog(std::string_view url) {
    std::string_view head = url.substr(0, url.find('?'));
    // Where the query is too long, belongs to another link or cannot be decoded, the password
    // cannot be singled out, so the log gets only the part before the question mark.
    if (url.size() > kMaxLinkBytes) return SafeLinks::ForLog(head) + "?(query not shown)";
    auto query = QueryOf(url);
    if (!query) return SafeLinks::ForLog(head) + (head.size() < url.size() ? "?(query not shown)" : "");
    auto pairs = Pairs(query.value());
    if (!pairs) return SafeLinks::ForLog(head) + "?(query not shown)";
    // Built from the decoded keys, so an escaped "p%61ss" or a repeated "pass" loses its value too.
    std::string out(url.substr(0, query.value().data() - url.data()));
    bool first = true;
    for (const Pair& p : pairs.value()) {
        if (!first) out += '&';
        first = false;
        out += p.rawKey;
        out += '=';
        // The key stays visible with nothing behind it: "room=a&pass=x" is logged as
        // "room=a&pass=". Other values are added in their raw, still escaped form.
        if (p.key != "pass") out += p.rawValue;
    }
    return SafeLinks::ForLog(out, kMaxLinkBytes);
}

std::string InviteLink::SharePageUrl(std::string_view webServiceShareUrl, std::string_view link) {
    // The whole link is escaped once more, so its own "&" and "=" stay inside the single "link"
    // value and do not become parameters of the share page.
    return std::string(webServiceShareUrl) + "?link=" + FormEscape(link);
}

} // namespace Orvanta
