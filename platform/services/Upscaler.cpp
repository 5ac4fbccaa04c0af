/*
 * Counts each enabled-state change the engine reports and journals the object's name with the
 * state it now has.
 */
#include "platform/services/Upscaler.h"

#include "platform/engine/GameObject.h"
#include "platform/services/Journal.h"

namespace services {

void Upscaler::OnBehaviourEnabledChanged() {
    ++_switchCount;
    json::Value fields = json::Value::object();
    fields["object"] = gameObject().name();
    fields["on"] = enabled();
    Journal::Record("upscaler", fields);
}

} // namespace services
