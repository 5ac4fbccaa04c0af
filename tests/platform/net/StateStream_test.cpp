#include "platform/net/StateStream.h"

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
static_assert(Sendable<float> && Sendable<std::int32_t> && Sendable<std::uint8_t> && Sendable<bool>);
static_assert(Sendable<const char*> && Sendable<std::string> && Sendable<std::optional<std::string>>);
static_assert(!Sendable<double> && !Sendable<std::size_t> && !Sendable<char> && !Sendable<long>);

// One value of every type, edge values included, written in this order.
StateStream WriteEveryType() {
    StateStream s = StateStream::ForWriting();
    s.SendNext(true);
    s.SendNext(false);
    s.SendNext(std::uint8_t{255});
    s.SendNext(std::numeric_limits<std::int32_t>::min());
    s.SendNext(-1);
    s.SendNext(-0.0f);
    s.SendNext(std::numeric_limits<float>::quiet_NaN());
    s.SendNext(3.25f);
    s.SendNext("Dune Runner");
    s.SendNext(std::string("\xD8\xB3\xD8\xA7\xD8\xA6\xD9\x82")); // Arabic, UTF-8
    s.SendNext(std::string());
    s.SendNext(std::optional<std::string>());
    s.SendNext(static_cast<const char*>(nullptr));
    s.SendNext(Vector2(1.5f, -2));
    s.SendNext(Vector3(1, 2, 3));
    s.SendNext(Quaternion(0, 0.70710677f, 0, 0.70710677f));
    s.SendNext(Color(1, 0.5f, 0.25f, 0));
    return s;
}

void ExpectEveryType(StateStream& r) {
    ASSERT_TRUE(r.IsReading());
    EXPECT_EQ(r.ReceiveNext<bool>().value(), true);
    EXPECT_EQ(r.ReceiveNext<bool>().value(), false);
    EXPECT_EQ(r.ReceiveNext<std::uint8_t>().value(), 255);
    EXPECT_EQ(r.ReceiveNext<std::int32_t>().value(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.ReceiveNext<std::int32_t>().value(), -1);
    float negativeZero = r.ReceiveNext<float>().value();
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(r.ReceiveNext<float>().value())); // carried as is; receivers check their values
    EXPECT_EQ(r.ReceiveNext<float>().value(), 3.25f);
    EXPECT_EQ(r.ReceiveNext<std::string>().value(), "Dune Runner");
    EXPECT_EQ(r.ReceiveNext<std::string>().value(), "\xD8\xB3\xD8\xA7\xD8\xA6\xD9\x82");
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::optional<std::string>(""));
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::nullopt);
    EXPECT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), std::nullopt);
    EXPECT_EQ(r.ReceiveNext<Vector2>().value(), Vector2(1.5f, -2));
    EXPECT_EQ(r.ReceiveNext<Vector3>().value(), Vector3(1, 2, 3));
    EXPECT_EQ(r.ReceiveNext<Quaternion>().value(), Quaternion(0, 0.70710677f, 0, 0.70710677f));
    EXPECT_EQ(r.ReceiveNext<Color>().value(), Color(1, 0.5f, 0.25f, 0));
    EXPECT_FALSE(r.HasError()) << r.Error();
    EXPECT_EQ(r.Position(), r.Count());
}

TEST(StateStreamTest, EveryTypeSurvivesTheTripThroughBytes) {
    StateStream written = WriteEveryType();
    EXPECT_TRUE(written.IsWriting());
    EXPECT_EQ(written.Count(), 17u);

    auto read = StateStream::FromBytes(written.ToBytes());
    ASSERT_TRUE(read) << read.error();
    ExpectEveryType(read.value());

    StateStream direct = written.ToReader();
    ExpectEveryType(direct);
}

TEST(StateStreamTest, AWrongTypeStopsTheReadForGood) {
    StateStream w = StateStream::ForWriting();
    w.SendNext("Sandviper");
    w.SendNext(12.5f);
    w.SendNext(40.0f);
    StateStream r = w.ToReader();

    ASSERT_EQ(r.ReceiveNext<std::optional<std::string>>().value(), "Sandviper");
    auto wrong = r.ReceiveNext<std::int32_t>(); // a float is next
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "value 2 is a float, int expected");
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.Error(), wrong.error());
    // The float that is really next is not handed out either.
    auto after = r.ReceiveNext<float>();
    EXPECT_FALSE(after);
    EXPECT_EQ(after.error(), wrong.error());
    EXPECT_EQ(r.Position(), 1u);
}

TEST(StateStreamTest, ReadingFailsWhereItMust) {
    StateStream nullString = StateStream::ForWriting();
    nullString.SendNext(nullptr);
    StateStream oneByte = StateStream::ForWriting();
    oneByte.SendNext(std::uint8_t{7});
    StateStream past = oneByte.ToReader();
    ASSERT_TRUE(past.ReceiveNext<std::uint8_t>());

    struct Case {
        const char* name;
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
    EXPECT_TRUE(past.HasError());
}

TEST(StateStreamTest, InvalidUtf8IsRepairedWhenSent) {
    StateStream w = StateStream::ForWriting();
    w.SendNext(std::string("ab\xFF" "c"));
    auto r = StateStream::FromBytes(w.ToBytes());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->Values().front(), net::Value(std::string("ab\xEF\xBF\xBD" "c")));
}

TEST(StateStreamTest, EveryCutOfTheBytesIsRejectedOrAWholePrefix) {
    const StateStream written = WriteEveryType();
    const auto bytes = written.ToBytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        auto cut = StateStream::FromBytes(std::span(bytes.data(), n));
        if (!cut) {
            EXPECT_NE(cut.error().find("malformed value at byte"), std::string::npos) << cut.error();
            continue;
        }
        // It ended on a value boundary: what it holds is the first values, unchanged.
        ASSERT_LT(cut->Count(), written.Count());
        for (std::size_t i = 0; i < cut->Count(); ++i) {
            const auto& a = cut->Values()[i];
            const auto& b = written.Values()[i];
            if (const float* f = std::get_if<float>(&b)) EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(a)), std::bit_cast<std::uint32_t>(*f));
            else EXPECT_EQ(a, b);
        }
    }
}

TEST(StateStreamTest, GarbageNeverCrashesAndNeverReadsOutside) {
    std::mt19937 random(20240611);
    const auto valid = WriteEveryType().ToBytes();
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes;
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
    EXPECT_GT(accepted, 0);
}

} // namespace
