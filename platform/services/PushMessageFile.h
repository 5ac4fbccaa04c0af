#pragma once
#include "platform/engine/Result.h"
#include "platform/engine/System.h"
#include "platform/services/CloudClient.h"

#include <filesystem>
#include <string_view>

namespace services {

// A push message as a file hands it to the stand-in service, for the headless run:
//   {"notification": {"title": "...", "body": "..."}, "data": {"link": "https://..."}, "afterSeconds": 8}
// "notification" (and each of its texts) is optional; "data" maps keys to texts in the file's order;
// "afterSeconds" (optional, unscaled game seconds from the start) says when the service sends it.
struct ScheduledPush {
    PushMessage message;
    double afterSeconds = 0.0;
};

// A file that is missing, larger than 64 KiB, not JSON or of the wrong shape is an error saying why.
engine::Result<ScheduledPush> ReadPushMessageFile(const std::filesystem::path& path);
engine::Result<ScheduledPush> ParsePushMessage(std::string_view text);

// Hands a scheduled message to the service once its time has come (checked at the start of each frame);
// the service holds it until the game has subscribed and then delivers it from a worker thread, which
// this waits for, so the game handles the message in that frame's main-thread queue.
class PushFileDelivery final : public engine::System {
public:
    PushFileDelivery(ScheduledPush push, CloudClient& client) : _push(std::move(push)), _client(client) {}
    void OnInput() override;
    bool sent() const { return _sent; }

private:
    ScheduledPush _push;
    CloudClient& _client;
    bool _sent = false;
    bool _delivered = false;
};

} // namespace services
