#include "core/SK_UISliderTextReader.h"

#include "platform/engine/GameObject.h"

#include <fmt/format.h>

#include <cmath>

std::string SK_UISliderTextReader::F1(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Halves away from zero, where fmt would round an exact half to even (0.25 gives 0.3, not 0.2).
    double tenths = std::round(value * 10.0);
    if (tenths == 0.0) tenths = 0.0; // never "-0.0"
    return fmt::format("{:.1f}", tenths / 10.0);
}

void SK_UISliderTextReader::OnCreated() {
    if (!slider) slider = gameObject().GetComponentInParent<ui::Slider>();
    if (!text) text = gameObject().GetComponentInChildren<ui::Text>(true);
}

void SK_UISliderTextReader::OnFrame() {
    if (slider && text) text->SetText(F1(slider->value()));
}
