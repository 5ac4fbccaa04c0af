/*
 * Pins down how a loadout becomes JSON text and comes back, how copies behave, and which values
 * are turned down. Refusal happens at two stages: FromJson rejects text that is malformed or holds
 * the wrong kind of value, while Check inspects a loadout already in memory and returns a message
 * that is empty when all is well. The tests share no state; each starts from a default loadout or
 * its text and changes what it needs.
 */
#include "platform/carkit/CustomizationLoadout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using carkit::CustomizationData;
using carkit::CustomizationLoadout;

TEST(CustomizationLoadoutTest, TheDefaultLoadoutIsStoredWithItsFieldsInOrder) {
    // The adjacent literals join into one string without breaks, so the comparison covers field
    // order, spacing and number format: whole floats keep their ".0", integers have none. A field
    // added, renamed or moved changes this text.
    const std::string expected =
        R"({"paint":{"r":1.0,"g":1.0,"b":1.0,"a":0.0},"spoiler":-1,"siren":-1,"wheel":-1,)"
        R"("engineLevel":0,"handlingLevel":0,"brakeLevel":0,"speedLevel":0,)"
        R"("decalIndexFront":-1,"decalIndexBack":-1,"decalIndexLeft":-1,"decalIndexRight":-1,"neonIndex":-1,)"
        R"("customizationData":{"initialized":false,"suspensionDistanceFront":0.2,"suspensionDistanceRear":0.2,)"
        R"("suspensionSpringForceFront":55000.0,"suspensionSpringForceRear":55000.0,)"
        R"("suspensionDamperFront":3500.0,"suspensionDamperRear":3500.0,)"
        R"("suspensionTargetFront":0.5,"suspensionTargetRear":0.5,"cambersFront":0.0,"cambersRear":0.0,)"
        R"("gearShiftingThreshold":0.8,"clutchThreshold":0.1,"counterSteering":true,"steeringLimiter":true,)"
        R"("ABS":false,"ESP":false,"TCS":false,"SH":false,"NOS":false,"revLimiter":false,)"
        R"("automaticTransmission":false,"headlightColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},)"
        R"("wheelSmokeColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0}}})";
    EXPECT_EQ(CustomizationLoadout{}.ToJson(), expected);
}

TEST(CustomizationLoadoutTest, EveryValueReadsBackBitForBit) {
    CustomizationLoadout loadout;
    // Hard cases for a float printed as decimal: 0.1 has no exact binary form, -0.0 carries only a
    // sign, and 1e-38 lies below the smallest normal float of about 1.18e-38.
    loadout.paint = {0.1f, -0.0f, 1e-38f, 1.0f};
    loadout.spoiler = 2;
    loadout.siren = 0;
    loadout.wheel = 7;
    loadout.engineLevel = 5;
    loadout.handlingLevel = 1;
    loadout.brakeLevel = 3;
    loadout.speedLevel = 4;
    loadout.decalIndexFront = 1;
    loadout.decalIndexBack = 0;
    loadout.decalIndexLeft = 3;
    loadout.decalIndexRight = -1;
    loadout.neonIndex = 2;
    CustomizationData& d = *loadout.customizationData;
    d.initialized = true;
    d.suspensionDistanceFront = 0.123456789f;
    // Close under the largest float, about 3.403e38, so rounding up while writing or reading could
    // overflow.
    d.suspensionSpringForceRear = 3.4e38f;
    d.cambersFront = -2.5f;
    d.counterSteering = false;
    d.ABS = true;
    d.automaticTransmission = true;
    d.headlightColor = {0.3f, 0.6f, 0.9f, 0.5f};
    d.wheelSmokeColor = {0, 0, 0, 0};

    const std::string text = loadout.ToJson();
    auto read = CustomizationLoadout::FromJson(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, loadout);
    // Negative zero equals zero in a float comparison, so a lost sign has to be looked for
    // separately.
    EXPECT_TRUE(std::signbit(read->paint.g));
    EXPECT_EQ(read->ToJson(), text);
    EXPECT_NE(text.find(R"("ABS":true)"), std::string::npos); // booleans as true and false, not 0 and 1
}

TEST(CustomizationLoadoutTest, CopiesHaveTheirOwnCustomizationData) {
    CustomizationLoadout a;
    CustomizationLoadout b = a;
    // Written through b after the copy: if both loadouts pointed at one object, a would read 4
    // here too.
    b.customizationData->cambersRear = 4.0f;
    EXPECT_FLOAT_EQ(a.customizationData->cambersRear, 0.0f);
    EXPECT_NE(a.customizationData, b.customizationData);
}

TEST(CustomizationLoadoutTest, TextsThatAreNotLoadoutsAreRefused) {
    std::string whole = CustomizationLoadout{}.ToJson();
    // Works on a copy of the default text and swaps the first match. `from` must appear there
    // exactly as ToJson writes it, otherwise find returns npos and replace throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = whole;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The first rows have the wrong shape as a whole; the later ones alter a single value in valid
    // text, so the refusal must come from that value. 99999999999, for example, is a proper JSON
    // number but exceeds the 32-bit limit of 2147483647.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"null", "null"},
        {"an empty object", "{}"},
        {"an array", "[1,2]"},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"an index as a string", replaced(R"("spoiler":-1)", R"("spoiler":"-1")")},
        {"a fraction for an index", replaced(R"("wheel":-1)", R"("wheel":1.5)")},
        {"a boolean as a number", replaced(R"("ABS":false)", R"("ABS":0)")},
        {"paint as a number", replaced(R"("paint":{"r":1.0,"g":1.0,"b":1.0,"a":0.0})", R"("paint":1)")},
        {"a NaN camber", replaced(R"("cambersFront":0.0)", R"("cambersFront":NaN)")},
        {"a null camber", replaced(R"("cambersFront":0.0)", R"("cambersFront":null)")},
        {"a float beyond range", replaced(R"("cambersRear":0.0)", R"("cambersRear":1e999)")},
        {"an index beyond int", replaced(R"("neonIndex":-1)", R"("neonIndex":99999999999)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = CustomizationLoadout::FromJson(c.text);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.error().empty());
    }
}

TEST(CustomizationLoadoutTest, CheckNamesTheFirstValueOutOfRange) {
    // Levels are tried on both sides of their upper limit: 5 passes and 6 does not. The defaults
    // row also shows that an index of -1 is accepted, whereas -5 is refused.
    const struct {
        const char* name;
        void (*spoil)(CustomizationLoadout&);
        const char* mentions; // empty: accepted
    } cases[] = {
        {"defaults", [](CustomizationLoadout&) {}, ""},
        {"every level at 5", [](CustomizationLoadout& l) { l.engineLevel = l.handlingLevel = l.brakeLevel = l.speedLevel = 5; }, ""},
        {"level -7", [](CustomizationLoadout& l) { l.brakeLevel = -7; }, "brakeLevel"},
        {"level 6", [](CustomizationLoadout& l) { l.speedLevel = 6; }, "speedLevel"},
        {"index -5", [](CustomizationLoadout& l) { l.decalIndexLeft = -5; }, "decalIndexLeft"},
        {"NaN camber",
         [](CustomizationLoadout& l) { l.customizationData->cambersFront = std::numeric_limits<float>::quiet_NaN(); },
         "cambersFront"},
        {"negative suspension travel", [](CustomizationLoadout& l) { l.customizationData->suspensionDistanceRear = -1; },
         "suspensionDistanceRear"},
        {"infinite paint", [](CustomizationLoadout& l) { l.paint.r = std::numeric_limits<float>::infinity(); }, "paint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomizationLoadout l;
        c.spoil(l);
        const std::string error = l.Check();
        // Accepted rows need their own exact comparison, because searching for an empty string
        // succeeds in any message.
        if (std::string(c.mentions).empty()) EXPECT_EQ(error, "");
        else EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(CustomizationLoadoutTest, UnsetPaintUsesTheEnginesColourTolerance) {
    EXPECT_TRUE(CustomizationLoadout::IsUnsetPaint({1, 1, 1, 0}));
    // A difference of about 0.000001 still counts as unset, while an alpha of 0.001 is already a
    // chosen colour.
    EXPECT_TRUE(CustomizationLoadout::IsUnsetPaint({1.000001f, 1, 1, 0}));
    EXPECT_FALSE(CustomizationLoadout::IsUnsetPaint({1, 1, 1, 0.001f}));
    EXPECT_FALSE(CustomizationLoadout::IsUnsetPaint({1, 1, 1, 1}));
}

} // namespace
