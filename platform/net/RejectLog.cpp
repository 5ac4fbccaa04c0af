/*
 * Limits repeated warnings by counting rejections per sender and cause.
 */
#include "platform/net/RejectLog.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace net {
namespace {
// Strips trailing zeros: 100 goes to 10, then 1, and passes; 120 stops at 12 and fails.
bool PowerOfTen(long long n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}
} // namespace

void RejectLog::Warn(int senderActor, std::string_view cause, const std::string& message) {
    // A new key starts at zero, so its first rejection counts as 1.
    long long& count = _counts[{senderActor, std::string(cause)}];
    ++count;
    if (count == 1) engine::Log::Warning(message);
    else if (PowerOfTen(count))
        engine::Log::Warning(fmt::format("{} (player {}): rejected {} times", cause, senderActor, count));
}

long long RejectLog::Count(int senderActor, std::string_view cause) const {
    auto it = _counts.find(std::pair<int, std::string>{senderActor, std::string(cause)});
    return it == _counts.end() ? 0 : it->second;
}

} // namespace net
