#include "platform/prefs/Prefs.h"

#include "platform/engine/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace prefs {
namespace {

struct Slot {
    Slot() {
        // The store saves, and may log, when it is destroyed at exit: make sure the log is set up first,
        // so that it is torn down after us.
        engine::Log::RemoveSink(engine::Log::AddSink([](engine::LogLevel, std::string_view) {}));
    }
    std::unique_ptr<PreferenceStore> store;
};

Slot& GetSlot() {
    static Slot slot;
    return slot;
}

} // namespace

void Prefs::Use(std::unique_ptr<PreferenceStore> store) {
    GetSlot().store = std::move(store);
}

PreferenceStore& Prefs::Current() {
    auto& slot = GetSlot();
    if (!slot.store) slot.store = std::make_unique<MemoryPreferenceStore>();
    return *slot.store;
}

} // namespace prefs
