/*
 * Checks the two pure parts of the config loader: comparing version strings and parsing the config
 * body. Neither throws on bad input: a version that cannot be parsed logs a warning and counts as
 * not less, and a bad body gives a result that is not ok.
 */
#include "shell/ConfigFileLoader.h"

#include "tests/shell/ShellTest.h"

#include <string>

namespace {

using Orvanta::ConfigFileLoader;

class ConfigFileLoaderTest : public shell_tests::ShellTest {};

TEST_F(ConfigFileLoaderTest, VersionsCompareComponentByComponentAndAMissingOneRanksBelowZero) {
    struct Case {
        const char* current;
        const char* required;
        bool less;
        bool warns;
    };
    // Components compare as numbers, so "1.05" equals "1.5". A missing component ranks below zero,
    // so "1.5" is less than "1.5.0" but not the reverse. Two to four components are accepted; a
    // suffix, blank, sign, empty part or overflowing number warns and yields false.
    const Case cases[] = {
        {"1.4.2", "1.5", true, false},     {"1.5", "1.5.0", true, false},   {"1.5.0", "1.5", false, false},
        {"1.5", "1.5", false, false},      {"1.6", "1.5", false, false},    {"1.05", "1.5", false, false},
        {"1.2.3", "1.2.3.0", true, false}, {"0.9", "1.0.0.0", true, false}, {"1.0.0", "1.1", true, false},
        {"1.5", "1.5-beta", false, true},  {"1.5", "2", false, true},       {"", "1.5", false, true},
        {"1.5", " ", false, true},         {"1..2", "1.5", false, true},    {"-1.2", "1.5", false, true},
        {"1.2.3.4.5", "1.5", false, true}, {"1.0", "99999999999.0", false, true}, {"1.0", "1.0.", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " < " + c.required);
        log.Clear();
        EXPECT_EQ(ConfigFileLoader::IsVersionLess(c.current, c.required), c.less);
        EXPECT_EQ(log.Count("Version comparison failed. Defaulting to no update required."), c.warns ? 1 : 0);
    }
}

TEST_F(ConfigFileLoaderTest, WrongTypesNullsAndHugeBodiesAreAFailedRead) {
    const std::string bad[] = {
        R"({"forceUpdate":{"android":{"enabled":"yes"}}})",
        R"({"forceUpdate":{"android":null}})",
        R"({"forceUpdate":{"android":{"enabled":true,"appVersion":null}}})",
        R"({"forceUpdate":[1,2]})",
        R"({"forceUpdate":{"android":{"enabled":true,"appVersion":1.5}}})",
        R"({"forceUpdate":{"android":{"enabled":true,"isCancellable":1}}})",
        R"({"forceUpdate":{"ios":{"previewURL":null}}})",
        "[]",
        "not json",
        "{\"padding\":\"" + std::string(ConfigFileLoader::kMaxBodyBytes, 'x') + "\"}",
    };
    for (const auto& text : bad) {
        // Cut to 80 characters to keep the huge body out of the trace.
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_FALSE(ConfigFileLoader::ReadRoot(text).ok());
    }
    // Unknown fields are ignored, whatever their type. An absent field keeps its default and an
    // absent platform stays empty, whereas an explicit null is an error.
    auto good = ConfigFileLoader::ReadRoot(R"({"forceUpdate":{"android":{"enabled":true,"appVersion":"1.5","extra":[1]}},"other":3})");
    ASSERT_TRUE(good.ok()) << good.error();
    ASSERT_TRUE(good->ForceUpdate && good->ForceUpdate->Android);
    EXPECT_TRUE(good->ForceUpdate->Android->Enabled);
    EXPECT_EQ(good->ForceUpdate->Android->AppVersion, "1.5");
    EXPECT_FALSE(good->ForceUpdate->Android->IsCancellable);
    EXPECT_FALSE(good->ForceUpdate->Ios.has_value());
}

} // namespace
