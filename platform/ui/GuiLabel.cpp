/*
 * Collects the labels drawn in one frame in a static list, which the first Draw of a later frame
 * empties.
 */
#include "platform/ui/GuiLabel.h"

#include "platform/engine/Time.h"

#include <utility>

namespace ui {
namespace {

std::vector<GuiLabel::Drawn>& Labels() {
    static std::vector<GuiLabel::Drawn> labels;
    return labels;
}

} // namespace

void GuiLabel::Draw(const Rect& rect, std::string text, int fontSize, engine::Color color) {
    auto& labels = Labels();
    const long frame = engine::Time::frameCount();
    // Checking the last label is enough, since the list never mixes frames.
    if (!labels.empty() && labels.back().frame != frame) labels.clear();
    labels.push_back({rect, std::move(text), fontSize, color, frame});
}

// Returns the live list, so a later Draw or Clear changes what the caller holds.
const std::vector<GuiLabel::Drawn>& GuiLabel::LastFrame() { return Labels(); }

std::vector<GuiLabel::Drawn> GuiLabel::ThisFrame() {
    const auto& labels = Labels();
    if (labels.empty() || labels.back().frame != engine::Time::frameCount()) return {};
    return labels;
}

void GuiLabel::Clear() { Labels().clear(); }

} // namespace ui
