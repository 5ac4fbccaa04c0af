/*
 * Each request bumps one process-wide counter and adds a journal entry; Reset clears the counter
 * alone.
 */
#include "platform/app/Vibration.h"

#include "platform/services/Journal.h"

namespace device {
namespace {
int g_count = 0;
}

void Vibration::Vibrate() {
    ++g_count;
    services::Journal::Record("vibrate");
}

int Vibration::count() { return g_count; }
void Vibration::Reset() { g_count = 0; }

} // namespace device
