#pragma once
#include "platform/services/Journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace online_tests {

// Everything the journal got while `act` ran, from a file of its own.
inline std::string JournalOf(const std::function<void()>& act) {
    auto path = std::filesystem::temp_directory_path() / ("online_journal_" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(path);
    EXPECT_TRUE(services::Journal::Open(path));
    act();
    services::Journal::Close();
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::filesystem::remove(path);
    return all.str();
}

} // namespace online_tests
