/*
 * Keeps the body colour, passes it on to the spoiler manager and, in the saving form, writes it to
 * the loadout.
 */
#include "platform/carkit/PaintManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/engine/Log.h"

namespace carkit {

bool PaintManager::Paint(engine::Color color) {
    if (!PaintWithoutSave(color)) return false;
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool PaintManager::PaintWithoutSave(engine::Color color) {
    if (!color.IsFinite()) {
        engine::Log::Warning("Paint colour is not finite; the paint stays as it is");
        return false;
    }
    _color = color;
    // The spoilers wear the body colour.
    const engine::GameObject& root = carController() ? carController()->gameObject() : gameObject();
    // The search starts at the controller's object when there is one, so a spoiler manager on
    // another branch of the car is reached too.
    if (SpoilerManager* spoilers = root.GetComponentInChildren<SpoilerManager>(true)) spoilers->Paint(color);
    return true;
}

void PaintManager::Initialize() {
    const engine::Color paint = Loadout().paint;
    // An unset paint leaves the current colour in place.
    if (!CustomizationLoadout::IsUnsetPaint(paint)) (void)PaintWithoutSave(paint);
}

void PaintManager::Restore() { (void)PaintWithoutSave(defaultColor); }

} // namespace carkit
