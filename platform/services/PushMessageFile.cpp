/*
 * Turns a JSON file into a push message and hands it to the cloud client at a set time.
 * ReadPushMessageFile loads a bounded amount of text, ParsePushMessage checks its shape and
 * reports the first problem as an error, and PushFileDelivery then steps through waiting, sent and
 * delivered, one check per frame.
 */
#include "platform/services/PushMessageFile.h"

#include "platform/engine/Time.h"
#include "platform/json/Value.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace services {
namespace {

using Push = engine::Result<ScheduledPush>;

constexpr std::size_t kMaxFileBytes = 64 * 1024;

// A missing name is a success with no text, while a present value that is not a string is an
// error, so a mistyped field is not mistaken for an absent one.
engine::Result<std::optional<std::string>> OptionalText(const json::Value& object, const char* name) {
    using R = engine::Result<std::optional<std::string>>;
    auto it = object.find(name);
    if (it == object.end()) return R::Ok(std::nullopt);
    if (!it->is_string()) return R::Fail(std::string("\"") + name + "\" must be a string");
    return R::Ok(it->get<std::string>());
}

} // namespace

Push ParsePushMessage(std::string_view text) {
    // Tested before parsing, so the parser gets at most 65536 bytes.
    if (text.size() > kMaxFileBytes) return Push::Fail("larger than 64 KiB");
    auto document = json::Parse(text);
    if (!document) return Push::Fail(document.error());
    const json::Value& root = *document;
    if (!root.is_object()) return Push::Fail("not a JSON object");

    // Absent sections keep these defaults: no notification, no data pairs and a delay of 0.
    ScheduledPush push;
    if (auto it = root.find("notification"); it != root.end()) {
        if (!it->is_object()) return Push::Fail("\"notification\" must be an object");
        auto title = OptionalText(*it, "title");
        auto body = OptionalText(*it, "body");
        if (!title) return Push::Fail("notification: " + title.error());
        if (!body) return Push::Fail("notification: " + body.error());
        push.message.notification = PushNotification{*title, *body};
    }
    if (auto it = root.find("data"); it != root.end()) {
        if (!it->is_object()) return Push::Fail("\"data\" must be an object of texts");
        for (const auto& [key, value] : it->items()) {
            if (!value.is_string()) return Push::Fail("data \"" + key + "\" must be a string");
            push.message.data.emplace_back(key, value.get<std::string>());
        }
    }
    if (auto it = root.find("afterSeconds"); it != root.end()) {
        // The type is tested before the value is read as a double. NaN would pass the "less than
        // 0" test, so isfinite has to reject it.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0)
            return Push::Fail("\"afterSeconds\" must be a number of seconds, 0 or more");
        push.afterSeconds = it->get<double>();
    }
    return Push::Ok(std::move(push));
}

Push ReadPushMessageFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Push::Fail("cannot read " + path.string());
    std::string text;
    // One byte over the limit is enough for the parser's size check to notice a larger file
    // without loading all of it.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, so the text is cut to the bytes that arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto push = ParsePushMessage(text);
    if (!push) return Push::Fail(path.string() + ": " + push.error());
    return push;
}

void PushFileDelivery::OnInput() {
    if (_delivered) return;
    // Keeps the message from being queued again while later frames wait for a subscriber. With a
    // delay of 8, a frame at 7.9 seconds returns and the first at 8 or later sends.
    if (!_sent) {
        if (engine::Time::unscaledTimeAsDouble() < _push.afterSeconds) return;
        _sent = true;
        _client.QueueMessage(_push.message);
    }
    // Frames of a stepped run take no wall time, so the service's worker could lag any number of them:
    // once the game has subscribed, the message reaches the main thread in the frame it is delivered.
    if (_client.MessageSubscribers() == 0) return;
    // Subscribing starts the held message's worker under the same lock that adds the handler, so a
    // non-zero count means there is a worker to join. This waits for the client's other listed
    // workers too.
    _client.WaitForDeliveries();
    _delivered = true;
}

} // namespace services
