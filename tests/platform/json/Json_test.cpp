/*
 * Checks that records survive the way to JSON text and back, and that bad text ends in an error
 * instead of an exception or a half-read record. A record type is described by a `json::Fields`
 * specialization, which `Write` and `Read` follow member by member. `Parse`, `Dump`, `ToValue` and
 * `FromValue` do the same for documents without a fixed type. Further tests cover exact numbers,
 * error texts, shared parts and the nesting limit.
 */
#include "platform/json/Json.h"
#include "platform/json/Value.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Enums are written as their number, so changing these values would change the meaning of stored
// documents.
enum class Gear { Drive = 1, Reverse = 2 };

struct Inner {
    int level = 0;
    std::string label = "none";
    std::vector<float> weights;
    bool operator==(const Inner&) const = default;
};

// Has a member for each kind of value the mapping must handle. The initializers matter: a member
// missing from the text keeps its default, and the expected texts below spell these defaults out.
struct Loadout {
    engine::Color paint{1, 1, 1, 0};
    int spoiler = -1;
    bool neon = false;
    float stiffness = 0.2f;
    double mass = 1200.5;
    std::vector<int> xs;
    Inner inner;
    std::vector<Inner> inners;
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector2 uv;
    std::optional<std::string> note;
    std::vector<bool> lights;
    Gear gear = Gear::Drive;
    // Written as a number, not a character. Reading accepts 0 to 255 only.
    std::uint8_t player = 0;
    bool operator==(const Loadout&) const = default;
};

// Holds the same number in both widths, so one text shows how each is written.
struct Single {
    float f = 0;
    double d = 0;
};

} // namespace

template <>
struct json::Fields<Inner> {
    // A specialization has to stand in a namespace enclosing `json`, hence the unnamed namespace
    // is closed first. It must also come before the first use that reads or writes the type.
    static constexpr auto value =
        fields(field("level", &Inner::level), field("label", &Inner::label), field("weights", &Inner::weights));
};

template <>
struct json::Fields<Loadout> {
    // The order here is the order in the text. The text name may differ from the member's, as with
    // "pNr" for `player`.
    static constexpr auto value = fields(
        field("paint", &Loadout::paint), field("spoiler", &Loadout::spoiler), field("neon", &Loadout::neon),
        field("stiffness", &Loadout::stiffness), field("mass", &Loadout::mass), field("xs", &Loadout::xs),
        field("inner", &Loadout::inner), field("inners", &Loadout::inners), field("position", &Loadout::position),
        field("rotation", &Loadout::rotation), field("uv", &Loadout::uv), field("note", &Loadout::note),
        field("lights", &Loadout::lights), field("gear", &Loadout::gear), field("pNr", &Loadout::player));
};

template <>
struct json::Fields<Single> {
    static constexpr auto value = fields(field("f", &Single::f), field("d", &Single::d));
};

namespace {

// Each member differs from its default, so one that was dropped on the way out or in would make
// the comparison fail.
Loadout Filled() {
    Loadout l;
    l.paint = {0.1f, 0.5f, 1.0f, 0.25f};
    l.spoiler = 3;
    l.neon = true;
    l.stiffness = 55000.0f;
    l.mass = -0.001;
    // The lowest `int` is written as a subtraction because 2147483648 does not fit an `int`
    // literal.
    l.xs = {1, -2, 2147483647, -2147483647 - 1};
    l.inner = {5, "quote \" backslash \\ newline \n tab \t", {0.3f, -7.5f}};
    l.inners = {{1, "a", {}}, {2, "\xd8\xa7\xd9\x84\xe2\x80\x8f", {1e-38f}}};
    l.position = {1.5f, -2.25f, 1e6f};
    l.rotation = {0, 0.70710677f, 0, 0.70710677f};
    l.uv = {0.125f, 0.875f};
    // An empty string is not the same as no note: one is written as "", the other as null.
    l.note = "";
    // `std::vector<bool>` hands out proxy objects and not `bool&`, so it cannot be read element by
    // element like other vectors.
    l.lights = {true, false, true};
    l.gear = Gear::Reverse;
    l.player = 255;
    return l;
}

TEST(JsonWrite, KeepsDeclaredOrderNamesAndForms) {
    // Floats keep a ".0" even when whole, while integers have none. 0.2f appears as 0.2, not as
    // the longer digits of its value as a double.
    EXPECT_EQ(json::Write(Loadout{}),
              R"({"paint":{"r":1.0,"g":1.0,"b":1.0,"a":0.0},"spoiler":-1,"neon":false,"stiffness":0.2,)"
              R"("mass":1200.5,"xs":[],"inner":{"level":0,"label":"none","weights":[]},"inners":[],)"
              R"("position":{"x":0.0,"y":0.0,"z":0.0},"rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0},)"
              R"("uv":{"x":0.0,"y":0.0},"note":null,"lights":[],"gear":1,"pNr":0})");
}

TEST(JsonWrite, PrettyIsTheSameDocument) {
    std::string pretty = json::Write(Filled(), json::Style::Pretty);
    EXPECT_NE(pretty.find("\n  \"paint\": {\n    \"r\": 0.1,"), std::string::npos) << pretty;
    auto back = json::Read<Loadout>(pretty);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, Filled());
}

TEST(JsonRoundTrip, FilledRecordComesBackEqual) {
    auto back = json::Read<Loadout>(json::Write(Filled()));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, Filled());
}

TEST(JsonRoundTrip, FloatsAreBitExactAndShort) {
    struct Case {
        float value;
        // Null where only the round trip counts.
        const char* text; // how it is written, when that matters
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {1e-38f, "1e-38"},
        {3.4e38f, "3.4e+38"},
        {std::numeric_limits<float>::max(), nullptr},
        {std::numeric_limits<float>::lowest(), nullptr},
        {std::numeric_limits<float>::min(), nullptr},
        {std::numeric_limits<float>::denorm_min(), nullptr},
        {-0.0f, "-0.0"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, nullptr},
        {0.70710677f, "0.70710677"},
        {-123.456f, "-123.456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The float is widened for `d`, which is exact, so `d` may need more digits than `f`. The
        // comparison of texts below therefore ends at the first comma.
        std::string text = json::Write(Single{c.value, c.value});
        if (c.text) {
            EXPECT_EQ(text.substr(0, text.find(',')), std::string(R"({"f":)") + c.text);
        }
        auto back = json::Read<Single>(text);
        ASSERT_TRUE(back) << back.error() << " in " << text;
        // Compares bits because `==` would accept 0.0 for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->f), std::bit_cast<std::uint32_t>(c.value)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->d), std::bit_cast<std::uint64_t>(double(c.value))) << text;
    }
}

TEST(JsonRoundTrip, DoublesAreBitExact) {
    for (double value : {0.1, 1e-300, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                         -0.0, 1.0 / 3.0}) {
        SCOPED_TRACE(value);
        auto back = json::Read<Single>(json::Write(Single{0, value}));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->d), std::bit_cast<std::uint64_t>(value));
    }
}

TEST(JsonWrite, NonFiniteNumbersAreNullAndDoNotReadBack) {
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(value);
        std::string text = json::Write(Single{value, value});
        // JSON has no form for NaN or infinity. Null keeps the text valid, but a number member
        // refuses null, so such a record can be written and not read back.
        EXPECT_EQ(text, R"({"f":null,"d":null})");
        auto back = json::Read<Single>(text);
        EXPECT_FALSE(back);
        EXPECT_EQ(back.error(), "f: expected a number, found null");
    }
}

TEST(JsonWrite, InvalidUtf8IsReplacedNotThrown) {
    Loadout l;
    l.note = std::string("ok\xff\xfe");
    auto back = json::Read<Loadout>(json::Write(l));
    ASSERT_TRUE(back) << back.error();
    // Each bad byte becomes its own U+FFFD, the bytes ef bf bd, so two bad bytes give two of them.
    EXPECT_EQ(back->note, "ok\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(JsonRead, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    struct Case {
        const char* text;
        Loadout expected;
    };
    // The expected records start from the defaults and change only what the text names. Partial
    // objects merge too: with just "g" given, `paint` keeps its other three components.
    Loadout nestedPartial;
    nestedPartial.inner.level = 3;
    Loadout integerIntoFloat;
    integerIntoFloat.stiffness = 55000.0f;
    integerIntoFloat.paint.g = 0.0f;
    const Case cases[] = {
        {"{}", Loadout{}},
        {R"({"inner":{"level":3},"extra":[1,{"x":null}]})", nestedPartial},
        {R"({"stiffness":55000,"paint":{"g":0}})", integerIntoFloat},
        {R"( { "note" : null } )", Loadout{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = json::Read<Loadout>(c.text);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, c.expected);
    }
}

TEST(JsonRead, BadTextsAreErrorsNamingTheProblem) {
    struct Case {
        const char* text;
        // Compared as a part of the message, so wording around it may change freely.
        const char* error; // a fragment of the error text
    };
    // The path in front leads to the culprit, as in "inners[1].label" for the second element.
    // Range limits come from the member's type: 3000000000 exceeds an `int`, 256 a `std::uint8_t`,
    // 1e39 a `float`. 1e999 is beyond even a `double` and already fails as JSON, before any member
    // is looked at.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"null", "expected an object, found null"},
        {"[1]", "expected an object, found an array"},
        {"42", "expected an object, found 42"},
        {R"("text")", "expected an object, found a string"},
        {R"({"spoiler":1,)", "not valid JSON"},
        {R"({"spoiler":1} trailing)", "not valid JSON"},
        {R"({"stiffness":NaN})", "not valid JSON"},
        {R"({/*c*/})", "not valid JSON"},
        {R"({"spoiler":"1"})", "spoiler: expected an integer, found a string"},
        {R"({"spoiler":1.5})", "spoiler: expected an integer, found 1.5"},
        {R"({"spoiler":3000000000})", "spoiler: expected an integer in range, found 3000000000"},
        {R"({"pNr":256})", "pNr: expected an integer in range"},
        {R"({"pNr":-1})", "pNr: expected an integer in range"},
        {R"({"neon":1})", "neon: expected a boolean, found 1"},
        {R"({"stiffness":null})", "stiffness: expected a number, found null"},
        {R"({"stiffness":1e39})", "stiffness: expected a number in float range"},
        {R"({"mass":1e999})", "not valid JSON"},
        {R"({"paint":{"r":null}})", "paint.r: expected a number, found null"},
        {R"({"paint":[1,1,1,1]})", "paint: expected an object, found an array"},
        {R"({"xs":{}})", "xs: expected an array, found an object"},
        {R"({"xs":[1,"2"]})", "xs[1]: expected an integer, found a string"},
        {R"({"inner":{"level":"x"}})", "inner.level: expected an integer, found a string"},
        {R"({"inners":[{"level":1},{"label":true}]})", "inners[1].label: expected a string, found a boolean"},
        {R"({"lights":[true,0]})", "lights[1]: expected a boolean, found 0"},
        {R"({"note":5})", "note: expected a string, found 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = json::Read<Loadout>(c.text);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
}

TEST(JsonRead, ErrorsDoNotShowStringValues) {
    // Covers a valid string in the wrong place, a string cut off, one with a raw control
    // character, and a bare word. The last three fail in the parser, so its message must not quote
    // the input either.
    for (const char* text : {R"({"spoiler":"bearer secret-token"})", R"({"results":"bearer secret-tok)",
                             "{\"results\":\"bearer secret\x01\"}", R"({"results":bearer-secret})"}) {
        SCOPED_TRACE(text);
        auto read = json::Read<Loadout>(text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().find("secret"), std::string::npos) << read.error();
    }
}

TEST(JsonValue, FreeFormDocumentsAndRecordsMeet) {
    auto answer = json::Parse(R"({"status":"ok","results":[{"level":2,"label":"x"}]})");
    ASSERT_TRUE(answer) << answer.error();
    // A typed list can be taken out of the middle of a free-form document. The missing "weights"
    // keeps its default here as well.
    auto inners = json::FromValue<std::vector<Inner>>((*answer)["results"]);
    ASSERT_TRUE(inners) << inners.error();
    EXPECT_EQ(*inners, (std::vector<Inner>{{2, "x", {}}}));
    // A type mismatch is an error result, as with `Read`.
    EXPECT_FALSE(json::FromValue<int>((*answer)["status"]));
    EXPECT_EQ(json::Dump(json::ToValue(Inner{})), R"({"level":0,"label":"none","weights":[]})");
    EXPECT_FALSE(json::Parse("{"));
}

} // namespace

namespace {

// The pointer starts out filled, which lets a test tell a default object from a missing one.
struct Holder {
    std::shared_ptr<Inner> shared = std::make_shared<Inner>();
};

} // namespace

template <>
struct json::Fields<Holder> {
    static constexpr auto value = fields(field("shared", &Holder::shared));
};

namespace {

// A shared part is written as its value and read into a fresh object, never into the one others hold.
TEST(JsonSharedPart, WrittenAsItsValueAndReadIntoAFreshObject) {
    Holder holder;
    holder.shared->level = 3;
    EXPECT_EQ(json::Write(holder), R"({"shared":{"level":3,"label":"none","weights":[]}})");
    Holder empty;
    empty.shared.reset();
    // A null pointer is written as a default `Inner`, not as null. An empty holder therefore comes
    // back with an object in it.
    EXPECT_EQ(json::Write(empty), R"({"shared":{"level":0,"label":"none","weights":[]}})");

    auto read = json::Read<Holder>(R"({"shared":{"level":4}})");
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_TRUE(read->shared);
    EXPECT_EQ(read->shared->level, 4);
    // Null is refused on reading, and an error inside the shared part fails the whole read.
    EXPECT_FALSE(json::Read<Holder>(R"({"shared":null})").ok());
    EXPECT_FALSE(json::Read<Holder>(R"({"shared":{"level":"x"}})").ok());
}

} // namespace

namespace {

TEST(JsonDepth, TextsNestedBeyondTheCapAreRefusedWhenRead) {
    struct Case {
        std::string name;
        std::string text;
        bool ok;
    };
    auto nested = [](int depth, char open, char close, std::string inner) {
        return std::string(depth, open) + inner + std::string(depth, close);
    };
    std::string objects = "1";
    // Wraps from the inside out, one object per pass, so the text ends up 200 levels deep.
    for (int i = 0; i < 200; ++i) objects = "{\"a\":" + objects + "}";
    // Arrays and objects count towards the same cap, and exactly `kMaxDepth` levels are still
    // accepted. Brackets inside a string do not count: the last text is one level deep, and its
    // escaped quote must not be taken for the end of the string.
    const Case cases[] = {
        {"arrays at the cap", nested(json::kMaxDepth, '[', ']', ""), true},
        {"arrays one beyond", nested(json::kMaxDepth + 1, '[', ']', ""), false},
        {"arrays 100000 deep", nested(100000, '[', ']', ""), false},
        {"objects 200 deep", objects, false},
        {"brackets inside a string", "[\"" + std::string(1000, '[') + "\\\"\"]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = json::Parse(c.text);
        EXPECT_EQ(read.ok(), c.ok);
        // Refusal must name the depth, since a general syntax error would also make `ok()` false.
        if (!c.ok) {
            EXPECT_NE(read.error().find("deeper than"), std::string::npos) << read.error();
        }
    }
}

TEST(JsonDepth, ADocumentTooDeepToWriteIsWrittenAsNull) {
    // Catches the error that `Dump` logs: it returns plain text and has no other way to report the
    // failure.
    testing_support::LogCapture log;
    json::Value deep = 1;
    // Each pass puts the previous value into a new array, so the result is five levels beyond the
    // cap.
    for (int i = 0; i < json::kMaxDepth + 5; ++i) deep = json::Value::array({std::move(deep)});
    // The whole document becomes null, not just the part that lies too deep.
    EXPECT_EQ(json::Dump(deep), "null");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "deeper than")) << log.Dump();
    json::Value fine = 1;
    for (int i = 0; i < json::kMaxDepth; ++i) fine = json::Value::array({std::move(fine)});
    // Writing has the same limit as reading, so a document at the cap can still be written and
    // parsed again.
    EXPECT_EQ(json::Dump(fine), std::string(json::kMaxDepth, '[') + "1" + std::string(json::kMaxDepth, ']'));
}

} // namespace
