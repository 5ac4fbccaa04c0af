#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace net {

// Warnings about what peers send. A peer whose stream is bad is bad on every tick (50 a second),
// so each sender and cause is logged in full once; later rejections are only counted, and the
// count is logged when it reaches 10, 100, 1000 and so on.
class RejectLog {
public:
    // `cause` names the kind of fault (the key); `message` is the full first warning.
    void Warn(int senderActor, std::string_view cause, const std::string& message);
    // Rejections so far of this sender and cause.
    long long Count(int senderActor, std::string_view cause) const;

private:
    std::map<std::pair<int, std::string>, long long, std::less<>> _counts;
};

} // namespace net
