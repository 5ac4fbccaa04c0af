/*
 * Parses push messages from JSON text and checks both the parsed parts and the reason given for a
 * refusal. A notification and its fields may be absent, which is kept distinct from being empty,
 * and a missing delay means zero.
 */
#include "platform/services/PushMessageFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PushMessageFile, ReadsTheNotificationPartTheDataInOrderAndTheDelay) {
    auto push = services::ParsePushMessage(
        R"({"notification":{"title":"Hi"},"data":{"roomId":"R","link":"https://a.example/","appID":""},"afterSeconds":2.5})");
    ASSERT_TRUE(push.ok()) << push.error();
    ASSERT_TRUE(push->message.notification.has_value());
    EXPECT_EQ(push->message.notification->title, "Hi");
    EXPECT_FALSE(push->message.notification->body.has_value());
    // A list of pairs rather than a map, so the comparison also pins the order of the keys and
    // keeps the entry with an empty value.
    const std::vector<std::pair<std::string, std::string>> data{{"roomId", "R"}, {"link", "https://a.example/"}, {"appID", ""}};
    EXPECT_EQ(push->message.data, data);
    EXPECT_DOUBLE_EQ(push->afterSeconds, 2.5);

    auto bare = services::ParsePushMessage(R"({"data":{}})");
    ASSERT_TRUE(bare.ok());
    EXPECT_FALSE(bare->message.notification.has_value());
    EXPECT_DOUBLE_EQ(bare->afterSeconds, 0.0);
}

TEST(PushMessageFile, AFileOfTheWrongShapeIsAnErrorSayingWhy) {
    // The second text need only occur somewhere in the error. The last row is 71680 spaces against
    // a limit of 65536 bytes, and must be refused for its size.
    const std::pair<std::string, std::string> bad[] = {
        {"not json", ""},
        {"[]", "not a JSON object"},
        {R"({"data":{"link":5}})", "data \"link\" must be a string"},
        {R"({"data":["link"]})", "\"data\" must be an object"},
        {R"({"notification":"hi"})", "\"notification\" must be an object"},
        {R"({"notification":{"title":null}})", "\"title\" must be a string"},
        {R"({"afterSeconds":-1})", "\"afterSeconds\""},
        {R"({"afterSeconds":"soon"})", "\"afterSeconds\""},
        {std::string(70 * 1024, ' '), "larger than 64 KiB"},
    };
    for (const auto& [text, why] : bad) {
        // Cut to 60 characters so that the oversized row does not flood the trace.
        SCOPED_TRACE(text.substr(0, 60));
        auto push = services::ParsePushMessage(text);
        ASSERT_FALSE(push.ok());
        EXPECT_NE(push.error().find(why), std::string::npos) << push.error();
    }
    EXPECT_FALSE(services::ReadPushMessageFile("/nonexistent/push.json").ok());
}

} // namespace
