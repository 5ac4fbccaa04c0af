#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using net::Value;
using net::ValueCodec;

TEST(ValueCodecTest, WireFormIsTagThenLittleEndianPayload) {
    struct Case {
        const char* name;
        Value value;
        Bytes bytes;
    };
    const Case cases[] = {
        {"null", nullptr, {0}},
        {"bool", true, {1, 1}},
        {"byte", std::uint8_t{0xAB}, {2, 0xAB}},
        {"int", std::int32_t{0x01020304}, {3, 4, 3, 2, 1}},
        {"negative int", std::int32_t{-2}, {3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"float", 1.0f, {4, 0, 0, 0x80, 0x3F}},
        {"string", std::string("hi"), {5, 2, 0, 0, 0, 'h', 'i'}},
        {"Vector2", engine::Vector2(1, -2), {6, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        ValueCodec::Encode(c.value, out);
        EXPECT_EQ(out, c.bytes);
        std::size_t offset = 0;
        auto back = ValueCodec::Decode(out, offset);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, c.value);
        EXPECT_EQ(offset, out.size());
    }
}

TEST(ValueCodecTest, MalformedBytesAreRejectedWithTheReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"unknown tag", {10}, "malformed value at byte 0: unknown type tag 10"},
        {"bool that is 2", {1, 2}, "malformed value at byte 0: bool byte 2"},
        {"int cut short", {3, 1, 2}, "malformed value at byte 0: int cut short"},
        {"string longer than the input", {5, 3, 0, 0, 0, 'a'}, "malformed value at byte 0: string of 3 bytes cut short"},
        {"huge string length", {5, 0xFF, 0xFF, 0xFF, 0xFF}, "string of 4294967295 bytes cut short"},
        {"string not UTF-8", {5, 1, 0, 0, 0, 0xC0}, "string is not UTF-8"},
        {"second value broken", {1, 1, 7, 0}, "malformed value at byte 2: Vector3 cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto all = ValueCodec::DecodeAll(c.bytes);
        ASSERT_FALSE(all);
        EXPECT_NE(all.error().find(c.error), std::string::npos) << all.error();
    }
}

TEST(ValueCodecTest, Utf8CheckRefusesOverlongSurrogatesAndBeyondUnicode) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xA9", true}, // é
        {"\xF0\x9F\x9A\x97", true}, // a car emoji
        {"\xC0\xAF", false}, // overlong '/'
        {"\xE0\x80\xAF", false}, // overlong, three bytes
        {"\xED\xA0\x80", false}, // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE2\x82", false}, // cut short
        {"\x80", false}, // a lone continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueCodec::IsValidUtf8(c.text), c.valid);
        EXPECT_TRUE(ValueCodec::IsValidUtf8(ValueCodec::ToValidUtf8(c.text)));
    }
}

} // namespace
