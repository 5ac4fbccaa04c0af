/*
 * Checks a loader that fills a struct from a JSON file, using the field table declared for that
 * struct, and keeps the result for later calls. Each test points the loader at its own temporary
 * directory, writes assets there, loads them by name and compares values, addresses and log lines.
 * The loader is reached through static calls, so what it keeps must be cleared before the next
 * test starts.
 */
#include "platform/json/SettingsAssets.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct TuningAsset {
    float timeScale = 1;
    int startCurrency = 10000;
    bool defaultPP = false;
};

} // namespace

template <>
struct json::Fields<TuningAsset> {
    // The strings are the JSON keys. A key the file leaves out keeps the member initializer, so
    // startCurrency stays 10000 when only timeScale is given.
    static constexpr auto value = fields(field("timeScale", &TuningAsset::timeScale),
                                         field("startCurrency", &TuningAsset::startCurrency),
                                         field("defaultPP", &TuningAsset::defaultPP));
};

namespace {

using engine::LogLevel;

class SettingsAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/ds-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        json::SettingsAssets::SetDirectory(_dir);
    }
    void TearDown() override {
        json::SettingsAssets::Clear();
        std::filesystem::remove_all(_dir);
    }
    void WriteAsset(const std::string& name, const std::string& text) {
        std::ofstream(_dir / (name + ".json")) << text;
    }

    std::filesystem::path _dir;
    testing_support::LogCapture _log;
};

TEST_F(SettingsAssetsTest, ReadsTheFileOnceAndKeepsIt) {
    WriteAsset("SK_Settings", R"({"timeScale":0.5,"defaultPP":true})");
    const auto& first = json::SettingsAssets::Load<TuningAsset>("SK_Settings");
    EXPECT_EQ(first.timeScale, 0.5f);
    EXPECT_EQ(first.startCurrency, 10000); // missing: default
    EXPECT_TRUE(first.defaultPP);

    WriteAsset("SK_Settings", R"({"timeScale":2})");
    const auto& second = json::SettingsAssets::Load<TuningAsset>("SK_Settings");
    // The file now says 2, but the same address and the old 0.5 show that it was not read again.
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.timeScale, 0.5f);
    EXPECT_TRUE(_log.lines().empty()) << _log.Dump();

    json::SettingsAssets::Clear();
    EXPECT_EQ(json::SettingsAssets::Load<TuningAsset>("SK_Settings").timeScale, 2.0f);
}

TEST_F(SettingsAssetsTest, MissingOrBadFilesGiveDefaultsOnceWithAnError) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        const char* error;
    };
    const Case cases[] = {
        {"SK_Missing", nullptr, "not found"},
        {"SK_Truncated", R"({"timeScale":)", "not valid JSON"},
        {"SK_WrongType", R"({"startCurrency":"lots"})", "startCurrency: expected an integer"},
        {"SK_NotObject", "[]", "expected an object"},
        {"../SK_Settings", nullptr, "not a plain class name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of 1 below covers this case alone.
        _log.Clear();
        if (c.text) WriteAsset(c.name, c.text);
        const auto& asset = json::SettingsAssets::Load<TuningAsset>(c.name);
        EXPECT_EQ(asset.timeScale, 1.0f);
        EXPECT_EQ(asset.startCurrency, 10000);
        EXPECT_TRUE(_log.Contains(LogLevel::Error, c.error)) << _log.Dump();
        // A failed load is kept as well: the second call returns the same defaults and logs
        // nothing more.
        EXPECT_EQ(&json::SettingsAssets::Load<TuningAsset>(c.name), &asset);
        EXPECT_EQ(_log.lines().size(), 1u) << _log.Dump();
    }
}

} // namespace
