/*
 * Stores a group's alpha and answers whether the groups above an object permit interaction or
 * raycasts. Both questions share one walk from the object to the root, which differs only in the
 * flag it reads.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

#include <cmath>

namespace ui {
namespace {

template <typename Flag>
bool GroupsAllow(const engine::GameObject& object, Flag flag) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!flag(*group)) return false;
            // The walk ends only after the other groups on this object were asked too, so their
            // order does not matter.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) break;
    }
    // An object without any enabled group is allowed.
    return true;
}

} // namespace

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) return;
    _alpha = engine::Mathf::Clamp01(alpha);
}

bool CanvasGroup::AllowsInteraction(const engine::GameObject& object) {
    return GroupsAllow(object, [](const CanvasGroup& g) { return g.interactable(); });
}

bool CanvasGroup::AllowsRaycasts(const engine::GameObject& object) {
    return GroupsAllow(object, [](const CanvasGroup& g) { return g.blocksRaycasts(); });
}

} // namespace ui
