#include "platform/json/Json.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace json::detail {
namespace {

// Numbers are shown as they are; strings are not, as they may hold a token.
std::string Found(const Document& j) {
    switch (j.type()) {
    case Document::value_t::null: return "null";
    case Document::value_t::boolean: return "a boolean";
    case Document::value_t::number_integer:
    case Document::value_t::number_unsigned:
    case Document::value_t::number_float: return j.dump();
    case Document::value_t::string: return "a string";
    case Document::value_t::array: return "an array";
    case Document::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

// How deep arrays and objects nest in `text` (strings skipped), stopping once past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The same for a document, without recursing.
bool DeeperThan(const Document& document, int limit) {
    std::vector<std::pair<const Document*, int>> pending{{&document, 1}};
    while (!pending.empty()) {
        auto [j, depth] = pending.back();
        pending.pop_back();
        if (!j->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *j) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

} // namespace

Document EncodeFloat(float value) {
    if (!std::isfinite(value)) return nullptr;
    // The library writes doubles; pick the double whose shortest form is the float's shortest form, so 0.1f
    // is written "0.1" rather than "0.10000000149011612". Fall back to the exact widening if that ever
    // failed to read back as the same float.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    double shortest = std::strtod(text, nullptr);
    return static_cast<float>(shortest) == value && std::signbit(shortest) == std::signbit(value)
               ? shortest
               : static_cast<double>(value);
}

Document EncodeFloat(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

std::string DumpDocument(const Document& document, Style style) {
    // Writing recurses once per level: a document deeper than the reader takes would exhaust the stack.
    if (DeeperThan(document, kMaxDepth)) {
        engine::Log::Error(fmt::format("JSON not written: it nests deeper than {} levels; null written instead", kMaxDepth));
        return "null";
    }
    return document.dump(style == Style::Pretty ? 2 : -1, ' ', false, Document::error_handler_t::replace);
}

Result<Document> ParseDocument(std::string_view text) {
    if (NestingDepth(text, kMaxDepth) > kMaxDepth)
        return Result<Document>::Fail(fmt::format("not read: the text nests deeper than {} levels", kMaxDepth));
    try {
        return Result<Document>::Ok(Document::parse(text.begin(), text.end()));
    } catch (const std::exception& e) {
        // The library quotes the text it choked on ("last read: '...'"), which may be part of a token.
        std::string_view message = e.what();
        if (auto end = message.find("] "); message.starts_with("[json.exception.") && end != message.npos)
            message.remove_prefix(end + 2);
        message = message.substr(0, message.find("; last read:"));
        return Result<Document>::Fail(std::string("not valid JSON: ").append(message));
    }
}

bool Decoder::DecodeFloat(const Document& j, double& out) {
    if (!j.is_number()) return Fail(j, "a number");
    double value = j.get<double>();
    if (!std::isfinite(value)) return Fail(j, "a finite number");
    out = value;
    return true;
}

bool Decoder::DecodeFloat(const Document& j, float& out) {
    double value = 0;
    if (!DecodeFloat(j, value)) return false;
    // Up to half a step above the largest float still rounds to it (its shortest text is just above it).
    constexpr double limit = 0x1.ffffffp127;
    if (std::abs(value) >= limit) return Fail(j, "a number in float range");
    constexpr float largest = std::numeric_limits<float>::max();
    out = value > largest ? largest : value < -largest ? -largest : static_cast<float>(value);
    return true;
}

bool Decoder::Fail(const Document& j, std::string_view expected) {
    _error = _path.empty() ? "" : _path + ": ";
    _error.append("expected ").append(expected).append(", found ").append(Found(j));
    return false;
}

} // namespace json::detail
