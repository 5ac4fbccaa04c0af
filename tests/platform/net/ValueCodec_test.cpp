/*
 * Pins the exact byte form of a value list: a varint count, the types packed two to a byte, then
 * the payloads in the same order. ValueCodec encodes and decodes lists of Value, while ValueList
 * checks or parses the same bytes, and the tests hold the two to the same verdict and the same
 * error text. Hand-written tables fix the bytes and messages, long and repeated lists cover faults
 * in different surroundings, and random lists cover the round trip. A change to the format or to a
 * message has to be made in these tables too.
 */
#include "platform/net/ValueCodec.h"

#include "platform/net/ValueList.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using net::Value;
using net::ValueCodec;
using net::ValueList;

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// In a type byte the low half belongs to the earlier value: true and then the byte 7 give 0x32,
// code 2 below code 3. Null, false and true are whole in their code and add no payload.
TEST(ValueCodecTest, WireFormIsCountThenHalfByteTypesThenPayloads) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        Bytes bytes;
    };
    // The int 300 is doubled to 600, which is 4 * 128 + 88, so its bytes are 0xD8 (88 with the
    // continuation bit) and 0x04. The largest short int doubles to 2097150 and just fits three
    // groups of 7 bits; the next one switches to code 5 and four plain bytes, lowest first.
    const Case cases[] = {
        {"nothing", {}, {0}},
        {"null", {nullptr}, {1, 0xF0}},
        {"false", {false}, {1, 0xF1}},
        {"true", {true}, {1, 0xF2}},
        {"byte", {std::uint8_t{0xAB}}, {1, 0xF3, 0xAB}},
        {"int 0", {std::int32_t{0}}, {1, 0xF4, 0x00}},
        {"int -1", {std::int32_t{-1}}, {1, 0xF4, 0x01}},
        {"int 300", {std::int32_t{300}}, {1, 0xF4, 0xD8, 0x04}},
        {"largest short int", {std::int32_t{(1 << 20) - 1}}, {1, 0xF4, 0xFE, 0xFF, 0x7F}},
        {"smallest short int", {std::int32_t{-(1 << 20)}}, {1, 0xF4, 0xFF, 0xFF, 0x7F}},
        {"first long int", {std::int32_t{1 << 20}}, {1, 0xF5, 0x00, 0x00, 0x10, 0x00}},
        {"int below the short ones", {std::int32_t{-(1 << 20) - 1}}, {1, 0xF5, 0xFF, 0xFF, 0xEF, 0xFF}},
        {"smallest int", {kIntMin}, {1, 0xF5, 0x00, 0x00, 0x00, 0x80}},
        {"float", {1.0f}, {1, 0xF6, 0, 0, 0x80, 0x3F}},
        {"string", {std::string("hi")}, {1, 0xF7, 2, 'h', 'i'}},
        {"empty string", {std::string()}, {1, 0xF7, 0}},
        {"Vector2", {engine::Vector2(1, -2)}, {1, 0xF8, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
        {"two values share a type byte", {true, std::uint8_t{7}}, {2, 0x32, 7}},
        {"an odd count fills the last half with 15", {false, false, std::int32_t{1}}, {3, 0x11, 0xF4, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are compared before they are decoded, so an encoder and a decoder that are
        // wrong in the same way cannot hide each other's mistake.
        const Bytes out = ValueCodec::EncodeAll(c.values);
        EXPECT_EQ(out, c.bytes);
        auto back = ValueCodec::DecodeAll(out);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, c.values);
        // Check returns just the number of values; it must agree with what DecodeAll accepted.
        auto count = ValueList::Check(out);
        ASSERT_TRUE(count) << count.error();
        EXPECT_EQ(*count, c.values.size());
    }
}

TEST(ValueCodecTest, MalformedBytesAreRejectedWithTheReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Matched as a part of the message, so a row may give only the reason and leave out the
        // position.
        const char* error;
    };
    // Bytes are counted from 0 and values from 1. With one type byte the payloads start at byte 2,
    // and an unknown type is reported there, where its payload would begin, not at its type byte.
    // In {2, 0x96, ...} the float takes bytes 2 to 5, so the broken Vector3 is value 2 at byte 6.
    // A count is weighed against the input size first: 5 values need 3 type bytes besides the
    // count, more than 3 bytes in all can hold.
    const Case cases[] = {
        {"no bytes", {}, "malformed value list: no count"},
        {"a count cut short", {0x80}, "malformed value list: no count"},
        {"a padded count", {0x81, 0x00}, "malformed value list: no count"},
        {"more values than the types can hold", {5, 0x22, 0x22}, "malformed value list: 5 values in 3 bytes"},
        {"a huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "4294967295 values in 5 bytes"},
        {"unknown type code", {1, 0xFC}, "malformed value 1 at byte 2: unknown type code 12"},
        {"type 15 second", {2, 0xF2}, "malformed value 2 at byte 2: unknown type code 15"},
        {"a type after the last value", {1, 0x21}, "the half byte after the last type is not 15"},
        {"a null after the last value", {1, 0x01}, "the half byte after the last type is not 15"},
        {"a byte cut short", {1, 0xF3}, "malformed value 1 at byte 2: byte cut short"},
        {"a short int cut short", {1, 0xF4, 0x80}, "bad short int"},
        {"a padded short int", {1, 0xF4, 0x80, 0x00}, "bad short int"},
        {"a short int of 4 bytes", {1, 0xF4, 0x80, 0x80, 0x80, 0x01}, "bad short int"},
        {"a short value in the long int form", {1, 0xF5, 7, 0, 0, 0}, "a short int in the long form"},
        {"a long int cut short", {1, 0xF5, 0, 0, 0x10}, "int cut short"},
        {"a float cut short", {1, 0xF6, 0, 0}, "float cut short"},
        {"a string longer than the input", {1, 0xF7, 3, 'a'}, "string of 3 bytes cut short"},
        {"a huge string length", {1, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "string of 4294967295 bytes cut short"},
        {"a string length of 6 bytes", {1, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "bad string length"},
        {"a string that is no UTF-8", {1, 0xF7, 1, 0xC0}, "string is not UTF-8"},
        {"a bool with a payload", {1, 0xF2, 0x01}, "malformed value list: bytes left after the last value: 1"},
        {"a second value broken", {2, 0x96, 0, 0, 0x80, 0x3F, 1, 2}, "malformed value 2 at byte 6: Vector3 cut short"},
        // Two values share a type byte and are checked together: the fault is still named at its value.
        {"a float cut short after a short int", {2, 0x64, 1, 0, 0}, "malformed value 2 at byte 3: float cut short"},
        {"a short int cut short after a float", {2, 0x46, 0, 0, 0x80, 0x3F, 0x80}, "malformed value 2 at byte 6: bad short int"},
        {"a two-byte short int then one cut short", {2, 0x44, 0x80, 0x01, 0x81}, "malformed value 2 at byte 4: bad short int"},
        {"a padded short int beside another", {2, 0x44, 0x80, 0x00, 0x01}, "malformed value 1 at byte 2: bad short int"},
        {"a long int form beside a short one", {2, 0x54, 2, 7, 0, 0, 0}, "malformed value 2 at byte 3: a short int in the long form"},
        {"the fourth value cut short", {4, 0x66, 0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "malformed value 4 at byte 15: float cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto all = ValueCodec::DecodeAll(c.bytes);
        ASSERT_FALSE(all);
        EXPECT_NE(all.error().find(c.error), std::string::npos) << all.error();
        auto checked = ValueList::Check(c.bytes);
        ASSERT_FALSE(checked);
        // Full equality here, unlike the partial match above: both ways of reading must name the
        // same fault in the same words.
        EXPECT_EQ(checked.error(), all.error());
    }
}

// Most pairs of a long list are checked in one test each: a fault among them is still found and
// named at its value, whether it comes first (many bytes after it) or last (near the end).
TEST(ValueCodecTest, AFaultInALongListIsNamedAsInAShortOne) {
    struct Case {
        const char* name;
        // It also decides the numbering: the pair is values 1 and 2 when it comes first, 21 and 22
        // when it comes last.
        bool last; // the pair after the ten pairs of floats rather than before them
        // Two type codes, the low half for the first value of the pair: 0x64 is a short int
        // followed by a float.
        std::uint8_t types;
        Bytes payload;
        const char* error;
    };
    // The count takes byte 0 and the 11 type bytes take 1 to 11, so payloads start at byte 12. A
    // pair placed last follows 20 floats of 4 bytes and starts at 12 + 80 = 92. In the row with
    // the float cut short last, the first float takes bytes 92 to 95 and the second has only two
    // bytes from 96 on.
    const Case cases[] = {
        {"a padded short int", false, 0x64, {0x80, 0x00, 0, 0, 0, 0}, "malformed value 1 at byte 12: bad short int"},
        {"a padded short int after a float", false, 0x46, {0, 0, 0, 0, 0x80, 0x00}, "malformed value 2 at byte 16: bad short int"},
        {"a two-byte short int then a padded one", false, 0x44, {0x80, 0x01, 0x80, 0x00},
         "malformed value 2 at byte 14: bad short int"},
        {"a long int form after a short one", false, 0x54, {2, 7, 0, 0, 0}, "malformed value 2 at byte 13: a short int in the long form"},
        {"a string that is no UTF-8 after a float", false, 0x76, {0, 0, 0, 0, 1, 0xC0},
         "malformed value 2 at byte 16: string is not UTF-8"},
        {"an unknown type code after a float", false, 0xC6, {0, 0, 0, 0}, "malformed value 2 at byte 16: unknown type code 12"},
        {"a padded short int last", true, 0x64, {0x80, 0x00, 0, 0, 0, 0}, "malformed value 21 at byte 92: bad short int"},
        {"a float cut short last", true, 0x66, {0, 0, 0, 0, 0, 0}, "malformed value 22 at byte 96: float cut short"},
        {"a two-byte short int cut short last", true, 0x44, {1, 0x80}, "malformed value 22 at byte 93: bad short int"},
        {"a byte left after two short ints", true, 0x44, {1, 2, 9}, "malformed value list: bytes left after the last value: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 22 values: the pair under test and ten pairs of floats, 80 payload bytes.
        Bytes bytes{22};
        // The round brackets matter: 10 copies of 0x66, and 80 zeros. Braces would make lists of
        // two elements.
        const Bytes floats(10, 0x66), zeros(80, 0);
        // The type byte and the payload of the pair must go on the same side of the floats,
        // because payloads are read in the order of the types.
        if (!c.last) bytes.push_back(c.types);
        bytes.insert(bytes.end(), floats.begin(), floats.end());
        if (c.last) bytes.push_back(c.types);
        if (!c.last) bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        bytes.insert(bytes.end(), zeros.begin(), zeros.end());
        if (c.last) bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        auto checked = ValueList::Check(bytes);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), c.error);
        // Parse has to refuse with the same text as Check, since either may be the first to see
        // the bytes.
        auto parsed = ValueList::Parse(bytes);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.error);
    }
    // Short ints of every length among the pairs read back as they were written.
    std::vector<Value> values;
    // Each int is added as int, float, int. Three values to a group and two to a type byte make
    // the pairs alternate between int and float, two neighbouring ints, and float and int, so
    // short ints of different lengths land in both halves.
    for (std::int32_t v : {0, -1, 63, -64, 64, 8191, -8192, 8192, (1 << 20) - 1, -(1 << 20), 1 << 20, kIntMin, kIntMax}) {
        values.emplace_back(v);
        values.emplace_back(1.5f);
        values.emplace_back(v);
    }
    const Bytes bytes = ValueCodec::EncodeAll(values);
    // The 39 values also leave the last type byte half filled, so the pairs end with a single
    // value.
    auto back = ValueCodec::DecodeAll(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, values);
}

// A list of the types read just before is checked by what those types need: each tick with those
// types is still taken or refused, with the same reason, as a list never seen before.
TEST(ValueCodecTest, AListOfTypesReadBeforeIsStillCheckedWhole) {
    // "ab", 1.0f, 3, -1, 2.0f: a string, then a float, two short ints and a float.
    const Bytes tick{5, 0x67, 0x44, 0xF6, 2, 'a', 'b', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0, 0x40};
    // Payloads start at byte 4, after the count and three type bytes: the string with its length
    // at 4, the float at 7, the short ints at 11 and 12, the last float at 13. The positions in
    // the messages below follow from this.
    const std::vector<Value> values{std::string("ab"), 1.0f, std::int32_t{3}, std::int32_t{-1}, 2.0f};
    // Ties the hand-written bytes to the values, so the rows below, which are edits of these
    // bytes, start from a correct list.
    ASSERT_EQ(ValueCodec::EncodeAll(values), tick);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error; // empty when taken
    };
    // The count and the three type bytes are the same in each row; only the payloads differ. The
    // rows that are taken vary in length too: 0x80 0x01 is 128, the short int 64 in two bytes, and
    // a longer string moves whatever follows it. Remembered types therefore say nothing about
    // where a payload ends.
    const Case cases[] = {
        {"the same tick", tick, ""},
        {"a two-byte short int", {5, 0x67, 0x44, 0xF6, 2, 'a', 'b', 0, 0, 0x80, 0x3F, 0x80, 0x01, 1, 0, 0, 0, 0x40}, ""},
        {"a longer string", {5, 0x67, 0x44, 0xF6, 3, 'a', 'b', 'c', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0, 0x40}, ""},
        {"a padded short int", {5, 0x67, 0x44, 0xF6, 2, 'a', 'b', 0, 0, 0x80, 0x3F, 0x80, 0x00, 1, 0, 0, 0, 0x40},
         "malformed value 3 at byte 11: bad short int"},
        {"a string that is no UTF-8", {5, 0x67, 0x44, 0xF6, 2, 0xC0, 'b', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0, 0x40},
         "malformed value 1 at byte 4: string is not UTF-8"},
        {"a string longer than the bytes", {5, 0x67, 0x44, 0xF6, 40, 'a', 'b', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0, 0x40},
         "malformed value 1 at byte 4: string of 40 bytes cut short"},
        {"the last float cut short", {5, 0x67, 0x44, 0xF6, 2, 'a', 'b', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0},
         "malformed value 5 at byte 13: float cut short"},
        {"a byte left over", {5, 0x67, 0x44, 0xF6, 2, 'a', 'b', 0, 0, 0x80, 0x3F, 6, 1, 0, 0, 0, 0x40, 0},
         "malformed value list: bytes left after the last value: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tick as it came before, twice, then this one.
        for (int i = 0; i < 2; ++i) {
            // Decoding the good tick before each row also shows that a list refused in the row
            // before does not spoil the next good one.
            auto again = ValueCodec::DecodeAll(tick);
            ASSERT_TRUE(again) << again.error();
            EXPECT_EQ(*again, values);
        }
        auto checked = ValueList::Check(c.bytes);
        auto parsed = ValueList::Parse(c.bytes);
        // An empty literal starts with its terminating 0, so this picks out the rows that must be
        // taken.
        if (*c.error == 0) {
            ASSERT_TRUE(checked) << checked.error();
            EXPECT_EQ(*checked, values.size());
            ASSERT_TRUE(parsed) << parsed.error();
            // The parsed list must keep the bytes as they came, and encoding its values anew must
            // give them again.
            EXPECT_EQ(parsed->Bytes(), c.bytes);
            EXPECT_EQ(ValueCodec::EncodeAll(parsed->Values()), c.bytes);
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error(), c.error);
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
}

TEST(ValueCodecTest, VarintsTakeOnlyTheirShortestFormOfAtMostFiveBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<std::uint32_t> value;
    };
    // A varint stores 7 bits to a byte, lowest first, with the top bit set when more follow. 1001
    // is 7 * 128 + 105, so it is 0xE9 and 0x07. The fifth byte has room for 4 bits only: 0x0F
    // completes the largest value, 0x10 would be bit 32. {0x80, 0x00} is 0 in two bytes and is
    // refused because 0 has a shorter form.
    const Case cases[] = {
        {"0", {0x00}, 0u},
        {"127", {0x7F}, 127u},
        {"128", {0x80, 0x01}, 128u},
        {"1001, a view id", {0xE9, 0x07}, 1001u},
        {"the largest", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu},
        {"nothing", {}, std::nullopt},
        {"cut short", {0xFF}, std::nullopt},
        {"padded", {0x80, 0x00}, std::nullopt},
        {"above 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x10}, std::nullopt},
        {"six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t offset = 0;
        EXPECT_EQ(ValueCodec::ReadVarint(c.bytes, offset), c.value);
        // On success the offset moves past the varint; on failure it stays where it was.
        EXPECT_EQ(offset, c.value ? c.bytes.size() : 0u);
        if (c.value) {
            Bytes out;
            // PutVarint appends to the vector. Getting the same bytes back shows that the form
            // accepted is the one that is written.
            ValueCodec::PutVarint(*c.value, out);
            EXPECT_EQ(out, c.bytes);
        }
    }
}

// Random lists of every type: what is written reads back bit for bit, and its bytes are the only ones
// that decode to it.
TEST(ValueCodecTest, RandomListsRoundTripInOneForm) {
    std::mt19937 random(7031);
    // Any 32 bits are taken as a float, so NaNs, infinities and denormal numbers occur.
    auto anyFloat = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(random())); };
    // Plain random ints would rarely be short or lie at the limit between the two forms, so three
    // of the four cases aim at those places and at the extremes.
    auto anyInt = [&]() -> std::int32_t {
        switch (random() % 4) {
        case 0: return static_cast<std::int32_t>(random());
        // From -2048 to 2047, which takes one or two bytes in the short form.
        case 1: return static_cast<std::int32_t>(random() % 4096) - 2048;
        // Magnitudes from 1048575 to 1048577 with either sign, on both sides of the point where
        // the long form begins.
        case 2: return (random() % 2 ? 1 : -1) * static_cast<std::int32_t>((1u << 20) - 1 + random() % 3);
        default: return random() % 2 ? kIntMin : kIntMax;
        }
    };
    for (int round = 0; round < 500; ++round) {
        std::vector<Value> values;
        // From 0 to 39 values, so empty lists and odd counts occur too.
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            switch (random() % 10) {
            case 0: values.emplace_back(nullptr); break;
            case 1: values.emplace_back(random() % 2 == 0); break;
            case 2: values.emplace_back(static_cast<std::uint8_t>(random())); break;
            case 3: values.emplace_back(anyInt()); break;
            case 4: values.emplace_back(anyFloat()); break;
            // Lengths go up to 199, and from 128 on the length itself takes two bytes. Only the
            // letters a to z are used, so the UTF-8 repair has nothing to change.
            case 5: values.emplace_back(std::string(random() % 200, 'a' + static_cast<char>(random() % 26))); break;
            case 6: values.emplace_back(engine::Vector2(anyFloat(), anyFloat())); break;
            case 7: values.emplace_back(engine::Vector3(anyFloat(), anyFloat(), anyFloat())); break;
            case 8: values.emplace_back(engine::Quaternion(anyFloat(), anyFloat(), anyFloat(), anyFloat())); break;
            default: values.emplace_back(engine::Color(anyFloat(), anyFloat(), anyFloat(), anyFloat())); break;
            }
        }
        const Bytes bytes = ValueCodec::EncodeAll(values);
        auto list = ValueList::Parse(bytes);
        ASSERT_TRUE(list) << list.error();
        ASSERT_EQ(list->Count(), values.size());
        EXPECT_EQ(list->ByteCount(), bytes.size());
        // The list must hold exactly the bytes it was parsed from, whatever the float patterns in
        // them.
        EXPECT_EQ(list->Bytes(), bytes);
        // Compared through their bytes: NaN floats are equal to themselves there.
        EXPECT_EQ(ValueCodec::EncodeAll(list->Values()), bytes);
    }
}

// A lead byte with the right number of continuation bytes is not enough: the character they spell
// must also be allowed and need that many bytes.
TEST(ValueCodecTest, Utf8CheckRefusesOverlongSurrogatesAndBeyondUnicode) {
    struct Case {
        const char* text;
        bool valid;
    };
    // C0 AF and E0 80 AF both spell 0x2F, which fits one byte. ED A0 80 would be U+D800, the first
    // surrogate, and F4 90 80 80 would be U+110000, one past the last code point.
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
        // Runs on the valid texts too: the result of the repair must pass the check whether or not
        // there was something to repair.
        EXPECT_TRUE(ValueCodec::IsValidUtf8(ValueCodec::ToValidUtf8(c.text)));
    }
}

} // namespace
