/*
 * Keeps loaded settings assets in one process-wide table and supplies the steps that the header's
 * load template strings together: Find, then ReadText, then Keep. One mutex guards the directory
 * and the table, but it is not held while a file is read or parsed, so two threads may load the
 * same asset at once; Keep then settles on a single copy.
 */
#include "platform/json/SettingsAssets.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace json {
namespace {

struct State {
    std::mutex mutex;
    std::filesystem::path directory = "game/assets";
    // Keyed by type as well as name, so the cast back from void always meets the type that was
    // stored. The shared pointer still destroys the asset as its real type.
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>, std::less<>> assets;
    // Written under the mutex, read without it: every cache of an asset compares it each frame.
    std::atomic<unsigned long> generation = 0;
};

State& GetState() {
    static State state;
    return state;
}

// Class names become file names: nothing that could leave the folder.
bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Takes the mutex, which is not recursive: never call this with it held.
std::filesystem::path PathOf(std::string_view className) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.directory / (std::string(className) + ".json");
}

} // namespace

void SettingsAssets::SetDirectory(std::filesystem::path directory) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.directory = std::move(directory);
    ++state.generation;
}

std::filesystem::path SettingsAssets::Directory() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.directory;
}

void SettingsAssets::Clear() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.assets.clear();
    ++state.generation;
}

// Acquire pairs with the increments made under the mutex, so whoever sees a new number also sees
// the change before it.
unsigned long SettingsAssets::Generation() { return GetState().generation.load(std::memory_order_acquire); }

std::shared_ptr<const void> SettingsAssets::Find(std::string_view className, std::type_index type) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    auto it = state.assets.find(std::pair(std::string(className), type));
    return it == state.assets.end() ? nullptr : it->second;
}

// try_emplace leaves an existing entry alone, so a late second copy is dropped and references to
// the first stay valid.
std::shared_ptr<const void> SettingsAssets::Keep(std::string_view className, std::type_index type,
                                                 std::shared_ptr<const void> asset) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.assets.try_emplace(std::pair(std::string(className), type), std::move(asset)).first->second;
}

std::optional<std::string> SettingsAssets::ReadText(std::string_view className) {
    // Checked before any path is built: "../x" fails on its first dot.
    if (!IsPlainName(className)) {
        engine::Log::Error(fmt::format("Settings asset name \"{}\" is not a plain class name; using defaults", className));
        return std::nullopt;
    }
    auto path = PathOf(className);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        engine::Log::Error(fmt::format("Settings asset \"{}\" not found at {}; using defaults", className, path.string()));
        return std::nullopt;
    }
    // An empty file gives an empty string, not nullopt; parsing then rejects it.
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        engine::Log::Error(fmt::format("Settings asset \"{}\" could not be read from {}; using defaults", className,
                                       path.string()));
        return std::nullopt;
    }
    return std::move(text).str();
}

void SettingsAssets::LogUnreadable(std::string_view className, std::string_view error) {
    engine::Log::Error(fmt::format("Settings asset \"{}\" ({}) is not valid: {}; using defaults", className,
                                   PathOf(className).string(), error));
}

} // namespace json
