#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A static event: handlers subscribe and get an id; unsubscribing by id never removes another
// handler. Raising works on a snapshot, so handlers may subscribe or unsubscribe while it runs;
// a handler unsubscribed during a raise is not called afterwards in that raise.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    Id Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{_nextId++, std::move(handler), true});
        _entries.push_back(entry);
        return entry->id;
    }

    // Returns false when no handler had this id.
    bool Unsubscribe(Id id) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                _entries.erase(it);
                return true;
            }
        }
        return false;
    }

    void Raise(Args... args) const {
        if (_entries.empty()) return;
        auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            if (entry->live) entry->handler(args...);
        }
    }

    void Clear() {
        for (auto& e : _entries) e->live = false;
        _entries.clear();
    }
    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }

private:
    struct Entry {
        Id id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    Id _nextId = 1;
};

} // namespace engine
