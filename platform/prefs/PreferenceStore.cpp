#include "platform/prefs/PreferenceStore.h"

#include "platform/engine/Log.h"

#include <exception>

namespace prefs {

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    const std::string* value = it == _values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::Set(std::string_view key, Value value) {
    if (auto it = _values.find(key); it != _values.end()) it->second = std::move(value);
    else _values.emplace(std::string(key), std::move(value));
    if (!_changed.contains(key)) _changed.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    if (!_changed.contains(key)) _changed.emplace(key);
}

void PreferenceStore::DeleteAll() {
    _values.clear();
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
