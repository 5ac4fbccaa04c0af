/*
 * Checks that a StateStream gives back values in the order and with the types they were sent,
 * whether handed over directly through ToReader or carried as bytes through ToBytes and FromBytes.
 * Several tests share the stream of WriteEveryType; ExpectEveryType, kEveryType and the expected
 * count of 17 mirror its order, so a value added there must be added to them too. The failure
 * tests pin a lasting state: the first bad read sets the error, leaves the position where it was
 * and makes later reads fail. Malformed bytes are refused as a whole by FromBytes, before a value
 * can be read.
 */
#include "platform/net/StateStream.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using net::StateStream;

// Only the stream's own types can be sent: no silent narrowing of a double, a size_t or a char.
template <class T>
concept Sendable = requires(StateStream s, T v) { s.SendNext(v); };
// These asserts are evaluated at compile time, so an overload that starts to take another type
// breaks the build instead of a test run.
static_assert(Sendable<float> && Sendable<std::int32_t> && Sendable<std::uint8_t> && Sendable<bool>);
// Text can be sent in these three ways. A null pointer and an empty optional both go out as a null
// value, which the reads in ExpectEveryType confirm.
static_assert(Sendable<const char*> && Sendable<std::string> && Sendable<std::optional<std::string>>);
// long is refused whatever its width, which differs between platforms: 32 bits on 64-bit Windows,
// 64 bits on 64-bit Linux.
static_assert(!Sendable<double> && !Sendable<std::size_t> && !Sendable<char> && !Sendable<long>);

// One value of every type, edge values included, written in this order.
StateStream WriteEveryType() {
    StateStream s = StateStream::ForWriting();
    s.SendNext(true);
    s.SendNext(false);
    s.SendNext(std::uint8_t{255});
    // The smallest int is outside the range of the short int form and the -1 after it is inside,
    // so the bytes contain both int encodings.
    s.SendNext(std::numeric_limits<std::int32_t>::min());
    s.SendNext(-1);
    s.SendNext(-0.0f);
    s.SendNext(std::numeric_limits<float>::quiet_NaN());
    s.SendNext(3.25f);
    s.SendNext("Dune Runner");
    s.SendNext(std::string("\xD8\xB3\xD8\xA7\xD8\xA6\xD9\x82")); // Arabic, UTF-8
    // The empty string and the two nulls after it must stay distinct: the first is a string of
    // length 0, the others hold no string at all.
    s.SendNext(std::string());
    s.SendNext(std::optional<std::string>());
    s.SendNext(static_cast<const char*>(nullptr));
    s.SendNext(Vector2(1.5f, -2));
    s.SendNext(Vector3(1, 2, 3));
    s.SendNext(Quaternion(0, 0.70710677f, 0, 0.70710677f));
    s.SendNext(Color(1, 0.5f, 0.25f, 0));
    return s;
}

// The reads must follow the order of WriteEveryType, because one read with the wrong type makes
// those after it fail too. The stream is taken by reference and ends up fully consumed.
void ExpectEveryType(StateStream& r) {
    // A failed ASSERT returns from this helper only; the calling test carries on after the call.
    ASSERT_TRUE(r.IsReading());
    EXPECT_EQ(r.ReceiveNext<bool>().value(), true);
    EXPECT_EQ(r.ReceiveNext<bool>().value(), false);
    EXPECT_EQ(r.ReceiveNext<std::uint8_t>().value(), 255);
    EXPECT_EQ(r.ReceiveNext<std::int32_t>().value(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.ReceiveNext<std::int32_t>().value(), -1);
    float negativeZero = r.ReceiveNext<float>().value();
    // -0.0f == 0.0f holds for both zeros, so only the sign bit shows that the negative one
    // survived.
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(r.ReceiveNext<float>().value())); // carried as is; receivers check their values
    EXPECT_EQ(r.ReceiveNext<float>().value(), 3.25f);
    EXPECT_EQ(r.ReceiveNext<std::string>().value(), "Dune Runner");
    EXPECT_EQ(r.ReceiveNext<std::string>().value(), "\xD8\xB3\xD8\xA7\xD8\xA6\xD9\x82");
    // An empty string read as an optional is an optional holding "", not nullopt.
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::optional<std::string>(""));
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::nullopt);
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::nullopt);
    EXPECT_EQ(r.ReceiveNext<Vector2>().value(), Vector2(1.5f, -2));
    EXPECT_EQ(r.ReceiveNext<Vector3>().value(), Vector3(1, 2, 3));
    // Exact comparison is right here, since floats travel as their 32 bits and are not rounded on
    // the way.
    EXPECT_EQ(r.ReceiveNext<Quaternion>().value(), Quaternion(0, 0.70710677f, 0, 0.70710677f));
    EXPECT_EQ(r.ReceiveNext<Color>().value(), Color(1, 0.5f, 0.25f, 0));
    EXPECT_FALSE(r.HasError()) << r.Error();
    // Position counts the values read so far, so equality with Count means that nothing was left
    // unread.
    EXPECT_EQ(r.Position(), r.Count());
}

TEST(StateStreamTest, EveryTypeSurvivesTheTripThroughBytes) {
    StateStream written = WriteEveryType();
    EXPECT_TRUE(written.IsWriting());
    // One for each SendNext in WriteEveryType; the two nulls count as values like the others.
    EXPECT_EQ(written.Count(), 17u);

    auto read = StateStream::FromBytes(written.ToBytes());
    ASSERT_TRUE(read) << read.error();
    ExpectEveryType(read.value());

    // The second route skips the bytes. It also shows that ToBytes left the written stream intact,
    // since the same values are taken from it again.
    StateStream direct = written.ToReader();
    ExpectEveryType(direct);
}

TEST(StateStreamTest, AWrongTypeStopsTheReadForGood) {
    StateStream w = StateStream::ForWriting();
    w.SendNext("Sandviper");
    w.SendNext(12.5f);
    w.SendNext(40.0f);
    StateStream r = w.ToReader();

    // A string that is present can be read as an optional; this read succeeds and moves the
    // position to 1.
    ASSERT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), "Sandviper");
    auto wrong = r.ReceiveNext<std::int32_t>(); // a float is next
    ASSERT_FALSE(wrong);
    // The message counts values from 1 while Position counts from 0: with one value read, the
    // fault is at value 2.
    EXPECT_EQ(wrong.error(), "value 2 is a float, int expected");
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.Error(), wrong.error());
    // The float that is really next is not handed out either.
    auto after = r.ReceiveNext<float>();
    EXPECT_FALSE(after);
    EXPECT_EQ(after.error(), wrong.error());
    // Neither failed read moved the position, so it still tells how many values were read
    // successfully.
    EXPECT_EQ(r.Position(), 1u);
}

TEST(StateStreamTest, ReadingFailsWhereItMust) {
    StateStream nullString = StateStream::ForWriting();
    nullString.SendNext(nullptr);
    StateStream oneByte = StateStream::ForWriting();
    oneByte.SendNext(std::uint8_t{7});
    // The only value is consumed first, so that the read made from this stream in the table below
    // goes past the end.
    StateStream past = oneByte.ToReader();
    ASSERT_TRUE(past.ReceiveNext<std::uint8_t>());

    struct Case {
        const char* name;
        // The message is held as an owned string because most of the streams in the table are
        // temporaries that are gone when the loop compares.
        std::string error;
        const char* expected;
    };
    const Case cases[] = {
        {"empty stream", StateStream::ForReading({}).ReceiveNext<float>().error(),
         "read past the end: value 1 asked for, the stream holds 0"},
        {"past the last value", past.ReceiveNext<std::uint8_t>().error(),
         "read past the end: value 2 asked for, the stream holds 1"},
        {"null is no plain string", nullString.ToReader().ReceiveNext<std::string>().error(),
         "value 1 is a null, string expected"},
        {"a byte is no int", oneByte.ToReader().ReceiveNext<std::int32_t>().error(), "value 1 is a byte, int expected"},
        {"a writing stream", StateStream::ForWriting().ReceiveNext<bool>().error(), "the stream is writing, not reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error, c.expected);
    }
    // The read made while the table was built left its error in the stream itself, not just in the
    // returned result.
    EXPECT_TRUE(past.HasError());
}

TEST(StateStreamTest, ReceiveIntoReadsTheValuesBeforeAFaultAndStopsThere) {
    StateStream w = StateStream::ForWriting();
    w.SendNext(std::int32_t{-3});
    w.SendNext(2.5f);
    w.SendNext(true);
    w.SendNext(Vector3(1, 2, 3));
    struct Case {
        const char* name;
        // Used as a flag: when it is not 0 the values field is not looked at, and the read asks
        // for int, float, int, Vector3.
        std::int32_t asInt; // where the third value is asked for as an int, the rest as written
        std::size_t values; // how many are asked for
        const char* error;  // empty: all read
        std::size_t position;
    };
    const Case cases[] = {
        {"all of them", 0, 4, "", 4},
        {"the first three", 0, 3, "", 3},
        {"a wrong type third", 1, 4, "value 3 is a bool, int expected", 2},
        {"one past the end", 0, 5, "read past the end: value 5 asked for, the stream holds 4", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateStream r = w.ToReader();
        // 77 is not among the values sent, so a write to third at the fault would show.
        std::int32_t first = 0, third = 77;
        float second = 0.0f;
        bool flag = false;
        // extra is the fifth value asked for, one more than the stream holds.
        Vector3 v, extra;
        bool read = false;
        if (c.asInt) read = r.ReceiveInto(first, second, third, v);
        else if (c.values == 3) read = r.ReceiveInto(first, second, flag);
        else if (c.values == 4) read = r.ReceiveInto(first, second, flag, v);
        else read = r.ReceiveInto(first, second, flag, v, extra);
        // ReceiveInto returns true just when the whole list was read, which the table marks by an
        // empty error.
        EXPECT_EQ(read, std::string_view(c.error).empty());
        EXPECT_EQ(r.Error(), c.error);
        // With the wrong type third, two values were read and the position is 2. Past the end, all
        // four were read and the position is 4.
        EXPECT_EQ(r.Position(), c.position);
        EXPECT_EQ(first, -3);
        EXPECT_EQ(second, 2.5f);
        EXPECT_EQ(third, 77) << "the value at the fault is left as it was";
        // v is the fourth value, so it is filled only when the position got to 4; otherwise it
        // keeps its default.
        EXPECT_EQ(v, c.position == 4 ? Vector3(1, 2, 3) : Vector3());
        // Nothing more comes out once a read failed.
        if (!read) EXPECT_FALSE(r.ReceiveNext<Vector3>());
    }
}

TEST(StateStreamTest, SendAllWritesWhatSendNextWouldValueByValue) {
    // Ints on both sides of the short form's limits, and every fixed-size type.
    const std::int32_t ints[] = {0, -1, 63, 64, -65, 8191, 8192, (1 << 20) - 1, -(1 << 20), 1 << 20, -(1 << 20) - 1,
                                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    // A short int is doubled, with negatives on the odd numbers, and stored 7 bits to a byte. 63
    // becomes 126 and takes one byte, 64 becomes 128 and takes two; 8191 becomes 16382 and still
    // takes two, 8192 becomes 16384 and takes three. From 1 << 20 on, and below -(1 << 20), the
    // long form is used.
    for (std::int32_t i : ints) {
        SCOPED_TRACE(i);
        // The stream written value by value is the reference. Its nine values include a bool at
        // each end, which has a type but no payload, and the odd count leaves the last type byte
        // half used.
        StateStream one = StateStream::ForWriting();
        one.SendNext(true);
        one.SendNext(i);
        one.SendNext(std::uint8_t{9});
        one.SendNext(-0.5f);
        one.SendNext(Vector2(1, 2));
        one.SendNext(Vector3(3, 4, 5));
        one.SendNext(Quaternion(0, 0, 0, 1));
        one.SendNext(Color(1, 0, 0, 1));
        one.SendNext(false);
        StateStream all = StateStream::ForWriting();
        all.SendAll(true, i, std::uint8_t{9}, -0.5f, Vector2(1, 2), Vector3(3, 4, 5), Quaternion(0, 0, 0, 1),
                    Color(1, 0, 0, 1), false);
        EXPECT_EQ(all.ToBytes(), one.ToBytes());
        // ByteCount is compared with the size of the other stream's bytes, so it is checked
        // against an independent result.
        EXPECT_EQ(all.ByteCount(), one.ToBytes().size());
        auto back = StateStream::FromBytes(all.ToBytes());
        ASSERT_TRUE(back) << back.error();
        // Both start as the opposite of what was sent, so a bool that is never filled in fails the
        // check below.
        bool t = false, f = true;
        std::int32_t j = 0;
        std::uint8_t b = 0;
        float x = 0;
        Vector2 v2;
        Vector3 v3;
        Quaternion q;
        Color c;
        ASSERT_TRUE(back.value().ReceiveInto(t, j, b, x, v2, v3, q, c, f)) << back.value().Error();
        EXPECT_TRUE(t && !f);
        EXPECT_EQ(j, i);
        EXPECT_EQ(b, 9);
        EXPECT_EQ(x, -0.5f);
        EXPECT_EQ(v3, Vector3(3, 4, 5));
        EXPECT_EQ(c, Color(1, 0, 0, 1));
    }
}

TEST(StateStreamTest, AStreamWrittenAfterALongerOneHoldsOnlyItsOwnValues) {
    // The room of lists that went is handed to the next ones: nothing of the old values may show.
    {
        // The inner scope destroys the long lists before the short one is written, which is what
        // lets their room be used again.
        StateStream big = StateStream::ForWriting();
        for (int i = 0; i < 200; ++i) big.SendNext(Color(1, 1, 1, 1));
        auto parsed = StateStream::FromBytes(big.ToBytes());
        ASSERT_TRUE(parsed);
    }
    StateStream small = StateStream::ForWriting();
    small.SendNext(std::int32_t{5});
    // One value; type 4, a short int, in the low half of the type byte with 15 filling the high
    // half; then 5 doubled to 10.
    EXPECT_EQ(small.ToBytes(), (std::vector<std::uint8_t>{1, 0xF4, 10}));
    auto parsed = StateStream::FromBytes(small.ToBytes());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value().Count(), 1u);
    EXPECT_EQ(parsed.value().ReceiveNext<std::int32_t>().value(), 5);
    // The stream holds one value, so this goes past the end. A leftover of the old list would be a
    // Color and would make the read succeed.
    EXPECT_FALSE(parsed.value().ReceiveNext<Color>());
}

TEST(StateStreamTest, InvalidUtf8IsRepairedWhenSent) {
    StateStream w = StateStream::ForWriting();
    // The literal is split because c is a hex digit: written in one piece, \xFFc would be read as
    // a single escape.
    w.SendNext(std::string("ab\xFF" "c"));
    auto r = StateStream::FromBytes(w.ToBytes());
    ASSERT_TRUE(r) << r.error();
    // The bad byte becomes U+FFFD, the three bytes EF BF BD, and the characters around it stay.
    // Without the repair FromBytes would refuse the string as not UTF-8.
    EXPECT_EQ(r->Values().front(), net::Value(std::string("ab\xEF\xBF\xBD" "c")));
}

// The types of WriteEveryType, in order, and one read of a type other than each.
const net::ValueType kEveryType[] = {
    net::ValueType::Bool, net::ValueType::Bool, net::ValueType::Byte, net::ValueType::Int, net::ValueType::Int,
    net::ValueType::Float, net::ValueType::Float, net::ValueType::Float, net::ValueType::String,
    net::ValueType::String, net::ValueType::String, net::ValueType::Null, net::ValueType::Null,
    net::ValueType::Vector2, net::ValueType::Vector3, net::ValueType::Quaternion, net::ValueType::Color,
};

// Reads the next value as `type` asks (a string as one that may be null).
bool ReadAs(StateStream& r, net::ValueType type) {
    // Null and String share one read because an optional string accepts both. The switch has no
    // default, so a type without a case falls through to false.
    switch (type) {
    case net::ValueType::Null:
    case net::ValueType::String: return r.ReceiveNext<std::optional<std::string>>().ok();
    case net::ValueType::Bool: return r.ReceiveNext<bool>().ok();
    case net::ValueType::Byte: return r.ReceiveNext<std::uint8_t>().ok();
    case net::ValueType::Int: return r.ReceiveNext<std::int32_t>().ok();
    case net::ValueType::Float: return r.ReceiveNext<float>().ok();
    case net::ValueType::Vector2: return r.ReceiveNext<Vector2>().ok();
    case net::ValueType::Vector3: return r.ReceiveNext<Vector3>().ok();
    case net::ValueType::Quaternion: return r.ReceiveNext<Quaternion>().ok();
    case net::ValueType::Color: return r.ReceiveNext<Color>().ok();
    }
    return false;
}

TEST(StateStreamTest, AWrongTypeAtAnyPositionIsCaughtThereAndEndsTheRead) {
    const auto bytes = WriteEveryType().ToBytes();
    // Guards the hand-written table: if WriteEveryType gains a value and the table does not, the
    // test stops here instead of reporting misleading positions.
    ASSERT_EQ(std::size(kEveryType), WriteEveryType().Count());
    // Null is left out because ReadAs reads it exactly as it reads String.
    const net::ValueType all[] = {net::ValueType::Bool, net::ValueType::Byte, net::ValueType::Int,
                                  net::ValueType::Float, net::ValueType::String, net::ValueType::Vector2,
                                  net::ValueType::Vector3, net::ValueType::Quaternion, net::ValueType::Color};
    for (std::size_t wrongAt = 0; wrongAt < std::size(kEveryType); ++wrongAt) {
        for (net::ValueType asked : all) {
            const net::ValueType held = kEveryType[wrongAt];
            const bool stringOrNull = held == net::ValueType::String || held == net::ValueType::Null;
            // Skips the reads that would succeed: the held type itself, and a null asked for as a
            // string that may be null.
            if (asked == held || (stringOrNull && asked == net::ValueType::String)) continue;
            SCOPED_TRACE(testing::Message() << "value " << wrongAt + 1 << " read as " << net::TypeName(asked));
            auto r = StateStream::FromBytes(bytes);
            ASSERT_TRUE(r) << r.error();
            // The values before the wrong one are read with their right types. A new stream is
            // parsed for each pair, since a failed stream cannot be used again.
            for (std::size_t i = 0; i < wrongAt; ++i) ASSERT_TRUE(ReadAs(r.value(), kEveryType[i]));
            EXPECT_FALSE(ReadAs(r.value(), asked));
            // With wrongAt 3 and a bool asked for, the text is "value 4 is a int, bool expected".
            EXPECT_EQ(r->Error(), fmt::format("value {} is a {}, {} expected", wrongAt + 1, net::TypeName(held),
                                              net::TypeName(asked)));
            // Nothing after it is handed out, whatever type is asked.
            for (std::size_t i = wrongAt; i < std::size(kEveryType); ++i) EXPECT_FALSE(ReadAs(r.value(), kEveryType[i]));
            EXPECT_EQ(r->Position(), wrongAt);
        }
    }
}

TEST(StateStreamTest, EveryCutOfTheBytesIsRejected) {
    const auto bytes = WriteEveryType().ToBytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        auto cut = StateStream::FromBytes(std::span(bytes.data(), n));
        ASSERT_FALSE(cut);
        // This prefix covers both kinds of message: "malformed value list" for the list as a
        // whole, as with no bytes at all, and "malformed value N" for a single value.
        EXPECT_NE(cut.error().find("malformed value"), std::string::npos) << cut.error();
    }
    // So is one byte more.
    auto longer = bytes;
    // The added 0 belongs to no value; bytes left after the last payload make the list malformed.
    longer.push_back(0);
    EXPECT_FALSE(StateStream::FromBytes(longer));
}

TEST(StateStreamTest, ACountThatDoesNotFitTheValuesIsRejected) {
    const auto bytes = WriteEveryType().ToBytes();
    ASSERT_EQ(bytes[0], 17); // the count, one byte
    // A changed count also moves the border between types and payloads. 16 needs 8 type bytes
    // instead of 9, so the ninth is taken for payload; 18 keeps 9 but turns the filling half of 15
    // into a type, which is unknown. 127 is the largest count in one byte.
    for (std::uint8_t count : {0, 1, 16, 18, 19, 34, 127}) {
        SCOPED_TRACE(static_cast<int>(count));
        auto changed = bytes;
        changed[0] = count;
        EXPECT_FALSE(StateStream::FromBytes(changed));
    }
    // A count of 0 with nothing after it is an empty stream.
    auto empty = StateStream::FromBytes(std::vector<std::uint8_t>{0});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0u);
}

TEST(StateStreamTest, GarbageNeverCrashesAndNeverReadsOutside) {
    // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    const auto valid = WriteEveryType().ToBytes();
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes;
        // Even rounds are pure noise of 0 to 63 bytes. Odd rounds damage a valid stream in 1 to 4
        // places, which gets past the count and the types more often.
        if (round % 2 == 0) {
            bytes.resize(random() % 64);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        } else {
            bytes = valid;
            for (int flips = 1 + random() % 4; flips > 0; --flips)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        auto read = StateStream::FromBytes(bytes);
        if (!read) continue;
        ++accepted;
        // Whatever was accepted reads back and writes out to the same bytes.
        EXPECT_EQ(read->ToBytes(), bytes);
    }
    // Without an accepted input the comparison in the loop would never have run and the test would
    // prove little.
    EXPECT_GT(accepted, 0);
}

} // namespace
