#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The game's log. Every line goes to each sink; the default sink writes to standard error.
// Secrets (tokens, passwords) must never be passed here.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Standard error output on or off (tests capture instead).
    static void SetConsoleEnabled(bool enabled);
};

std::string_view ToString(LogLevel level);

} // namespace engine
