/*
 * Checks that the device id lands in the first of three output strings and that a missing id gives
 * an empty one.
 */
#include "shell/DeviceUtility.h"

#include "platform/app/SystemInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Orvanta::DeviceUtility;

// Restores the global device information when the test scope ends, even if it is left early.
struct DeviceReset {
    ~DeviceReset() { device::SystemInfo::Reset(); }
};

TEST(DeviceUtility, FirstResultIsTheDeviceIdentifierAndTheOthersAreEmpty) {
    DeviceReset reset;
    struct Case {
        std::optional<std::string> id;
        std::string expected;
    } cases[] = {{"a1b2c3", "a1b2c3"}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        device::SystemInfo::SetDeviceUniqueIdentifier(c.id);
        // Filled beforehand, so that an output left untouched would be noticed.
        std::string first = "old", second = "old", third = "old";
        DeviceUtility::GetDeviceID(first, second, third);
        EXPECT_EQ(first, c.expected);
        EXPECT_EQ(second, "");
        EXPECT_EQ(third, "");
    }
}

} // namespace
