/*
 * Keeps the members as handles and filters them on reading, so toggles that were destroyed or
 * belong to another group drop out. Toggle registers itself when its group changes and calls
 * NotifyToggleOn once it is on, which calls back into Toggle::Set for the others.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/ui/Toggle.h"

#include <algorithm>

namespace ui {

void ToggleGroup::Register(Toggle& toggle) {
    // Erasing the toggle before adding it keeps it listed once however often it joins.
    std::erase_if(_toggles, [&](const engine::Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
    _toggles.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase_if(_toggles, [&](const engine::Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : _toggles)
        if (t && t->group() == this) out.push_back(t.Get());
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

bool ToggleGroup::AnyOtherOn(const Toggle& toggle) const {
    auto on = ActiveToggles();
    return std::any_of(on.begin(), on.end(), [&](Toggle* t) { return t != &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // Refs: a listener may destroy a member while the others are switched off.
    std::vector<engine::Ref<Toggle>> members(_toggles.begin(), _toggles.end());
    // Tested member by member, since a listener run by an earlier Set may have moved or switched a
    // later one.
    for (auto& t : members)
        if (t && t.Get() != &toggle && t->group() == this && t->isOn()) t->Set(false, notify);
}

} // namespace ui
