/*
 * Enabling shows the current quality level without notifying; a chosen index is applied at once,
 * and one that the settings refuse is only logged.
 */
#include "vehicle/VHX_UI_SetQuality.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/QualitySettings.h"

#include <string>

void VHX_UI_SetQuality::OnEnabled() {
    if (!dropdown) dropdown = GetComponent<ui::Dropdown>();
    if (ui::Dropdown* d = dropdown.Get()) d->SetValueWithoutNotify(render::QualitySettings::GetQualityLevel());
}

void VHX_UI_SetQuality::SetQualityLevel(const ui::Dropdown& d) {
    if (!render::QualitySettings::SetQualityLevel(d.value(), true))
        engine::Log::Warning("No quality level " + std::to_string(d.value()));
}
