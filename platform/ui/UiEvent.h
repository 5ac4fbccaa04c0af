#pragma once
#include "platform/engine/Event.h"

#include <functional>
#include <utility>

namespace ui {

// A widget's event (a button's click, a slider's value change). Listeners get an id; removing one
// by id never removes another, and a listener removed while the event runs is not called after.
template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Id = typename engine::Event<Args...>::Id;

    Id AddListener(Listener listener) { return _event.Subscribe(std::move(listener)); }
    // False when no listener had this id.
    bool RemoveListener(Id id) { return _event.Unsubscribe(id); }
    void RemoveAllListeners() { _event.Clear(); }
    void Invoke(Args... args) const { _event.Raise(args...); }
    int ListenerCount() const { return static_cast<int>(_event.Count()); }

private:
    engine::Event<Args...> _event;
};

} // namespace ui
