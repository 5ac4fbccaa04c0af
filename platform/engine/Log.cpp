/*
 * Sends each log line to standard error, if enabled, and then to the registered sinks in the order
 * they were added. All calls share one state behind one lock, which Write holds while sinks run,
 * so a slow sink delays other threads that log.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

// Workers may log too, so the sink list is guarded.
struct LogState {
    // Recursive, because a sink that logs enters Write again on the same thread while the lock is
    // held.
    std::recursive_mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
};

LogState& State() {
    // Created on first use, so logging also works during the static initialisation of other source
    // files.
    static LogState state;
    return state;
}

} // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.console) {
        // A string_view need not end in a zero byte, so the lengths are passed explicitly.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                     static_cast<int>(message.size()), message.data());
    }
    for (const auto& entry : state.sinks) entry.sink(level, message);
}

int Log::AddSink(Sink sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back({state.nextId, std::move(sink)});
    // Returns the id just stored and then advances: the first sink gets 1, the next 2.
    return state.nextId++;
}

void Log::RemoveSink(int id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.console = enabled;
}

} // namespace engine
