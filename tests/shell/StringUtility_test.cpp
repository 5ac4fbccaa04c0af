/*
 * Checks that IsNullOrEmpty accepts a null pointer, an empty string and an absent or empty
 * optional, and rejects strings with content.
 */
#include "shell/StringUtility.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Orvanta::StringUtility;

TEST(StringUtility, IsNullOrEmpty) {
    EXPECT_TRUE(StringUtility::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(StringUtility::IsNullOrEmpty(""));
    EXPECT_TRUE(StringUtility::IsNullOrEmpty(std::string()));
    EXPECT_TRUE(StringUtility::IsNullOrEmpty(std::optional<std::string>()));
    EXPECT_TRUE(StringUtility::IsNullOrEmpty(std::optional<std::string>("")));
    // A lone blank counts as content, since nothing is trimmed.
    EXPECT_FALSE(StringUtility::IsNullOrEmpty(" "));
    EXPECT_FALSE(StringUtility::IsNullOrEmpty(std::string("bearer ")));
    EXPECT_FALSE(StringUtility::IsNullOrEmpty(std::optional<std::string>("x")));
}

} // namespace
