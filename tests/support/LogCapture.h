#pragma once
#include "platform/engine/Log.h"

#include <string>
#include <vector>

namespace testing_support {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

// Collects every log line while alive and keeps the console quiet.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return _lines; }
    bool Contains(const std::string& fragment) const;
    bool Contains(engine::LogLevel level, const std::string& fragment) const;
    int Count(const std::string& fragment) const;
    // Every line, one per row, for failure messages.
    std::string Dump() const;
    void Clear() { _lines.clear(); }

private:
    int _sink;
    std::vector<LogLine> _lines;
};

} // namespace testing_support
