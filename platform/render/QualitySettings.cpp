/*
 * Keeps the process-wide quality level and a count of costly switches in one function-local
 * static, built on first use and reset by assigning a fresh State. A level is an index into
 * names(), so the length of that list sets the accepted range: with four names, 0 to 3.
 */
#include "platform/render/QualitySettings.h"

#include "platform/engine/Log.h"

namespace render {
namespace {

struct State {
    int level = QualitySettings::kDefaultLevel;
    int expensive = 0;
};

State& Current() {
    static State state;
    return state;
}

} // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> levels{"Low", "Medium", "High", "Ultra"};
    return levels;
}

int QualitySettings::GetQualityLevel() { return Current().level; }

bool QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(names().size())) {
        engine::Log::Warning("Quality level " + std::to_string(level) + " does not exist; the level stays " +
                             names()[static_cast<std::size_t>(Current().level)]);
        return false;
    }
    Current().level = level;
    // Counts setting the level that is already current as well.
    if (applyExpensiveChanges) ++Current().expensive;
    return true;
}

int QualitySettings::expensiveChanges() { return Current().expensive; }

void QualitySettings::Reset() { Current() = State{}; }

} // namespace render
