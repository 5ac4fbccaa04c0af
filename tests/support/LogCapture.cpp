/*
 * Registers a log sink for the lifetime of the object, stores the lines it receives in order, and
 * answers searches over them.
 */
#include "tests/support/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture() {
    engine::Log::SetConsoleEnabled(false);
    // The sink captures `this`, so the object must stay at one address until the destructor
    // removes the sink. The text is copied because a string_view does not own its characters.
    _sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveSink(_sink);
    engine::Log::SetConsoleEnabled(true);
}

bool LogCapture::Contains(const std::string& fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(engine::LogLevel level, const std::string& fragment) const {
    for (const auto& l : _lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : _lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const auto& l : _lines) {
        out += std::string(engine::ToString(l.level)) + ": " + l.text + "\n";
    }
    return out;
}

} // namespace testing_support
