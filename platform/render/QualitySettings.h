#pragma once
#include <string>
#include <vector>

namespace render {

// The render quality levels the game offers: 0 Low, 1 Medium, 2 High, 3 Ultra. Headless a level is
// data only; the windowed front end reads it. The level lasts for the process (it is not stored).
class QualitySettings {
public:
    QualitySettings() = delete;

    static constexpr int kDefaultLevel = 2;

    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // False, keeping the level, for one outside the names (with a warning). `applyExpensiveChanges`
    // asks for the costly switches (anti-aliasing and the like) to be made at once.
    [[nodiscard]] static bool SetQualityLevel(int level, bool applyExpensiveChanges = true);
    // How many times a level was set with its costly changes (tests of who switches it).
    static int expensiveChanges();
    // Back to the default level (tests).
    static void Reset();
};

} // namespace render
