/*
 * Values live in a map, and beside it a set of changed keys and a clear-all flag record what
 * storage has yet to learn. Set and the delete methods update both sides; Save turns the record
 * into a list for Persist and forgets it only on success. Values brought in by Restore are not
 * marked as changed.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <exception>

namespace prefs {

namespace {

// Indexed by the variant's index, so the order must follow that of Value: int, float, string.
constexpr const char* kTypeNames[] = {"an integer", "a real number", "text"};

} // namespace

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&it->second);
    if (!value) WarnOtherType(it->first, it->second, Value(std::in_place_type<std::string>).index());
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::WarnOtherType(const std::string& key, const Value& stored, std::size_t wanted) const {
    // Once per key: a value of another type is usually read every frame.
    if (!_warnedOtherType.insert(key).second) return;
    auto storedAs = _storedAs.find(key);
    engine::Log::Warning(fmt::format("Preference \"{}\" is stored as {}, not as {}; the default is used", key,
                                     storedAs != _storedAs.end() ? storedAs->second : kTypeNames[stored.index()],
                                     kTypeNames[wanted]));
}

void PreferenceStore::Restore(std::string key, Value value, std::string_view storedAs) {
    if (!storedAs.empty()) _storedAs.insert_or_assign(key, std::string(storedAs));
    _values.insert_or_assign(std::move(key), std::move(value));
}

void PreferenceStore::Set(std::string_view key, Value value) {
    if (auto it = _storedAs.find(key); it != _storedAs.end()) _storedAs.erase(it);
    // A new value makes the old warning obsolete, so a later read as the wrong type warns again.
    if (auto warned = _warnedOtherType.find(key); warned != _warnedOtherType.end()) _warnedOtherType.erase(warned);
    if (auto it = _values.find(key); it != _values.end()) it->second = std::move(value);
    else _values.emplace(std::string(key), std::move(value));
    if (!_changed.contains(key)) _changed.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    if (auto stored = _storedAs.find(key); stored != _storedAs.end()) _storedAs.erase(stored);
    // The key is now changed but has no value, which Save passes on as a null pointer.
    if (!_changed.contains(key)) _changed.emplace(key);
}

void PreferenceStore::DeleteAll() {
    _values.clear();
    _storedAs.clear();
    // The clear-all flag covers earlier changes; keys set afterwards are listed again and apply
    // after the clearing.
    _changed.clear();
    _clearAll = true;
}

bool PreferenceStore::Save() {
    try {
        Changes changes;
        changes.clearAll = _clearAll;
        changes.entries.reserve(_changed.size());
        for (const auto& key : _changed) {
            auto it = _values.find(key);
            // The entries point into the store's own set and map, so they hold only for the
            // Persist call.
            changes.entries.push_back({key, it == _values.end() ? nullptr : &it->second});
        }
        if (!Persist(changes)) return false;
        _clearAll = false;
        _changed.clear();
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Preferences not saved: ") + e.what());
        return false;
    }
}

} // namespace prefs
