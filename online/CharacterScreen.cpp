/*
 * Switches the showroom camera between two targets as the screen is enabled and disabled, and
 * passes its steps to the current CharacterSelectionManager; with no camera or manager the call
 * does nothing.
 */
#include "online/CharacterScreen.h"

#include "online/CharacterSelectionManager.h"

namespace Orvanta {

void CharacterScreen::NextCharacter() {
    if (CharacterSelectionManager* manager = CharacterSelectionManager::Instance.Get()) manager->NextCharacter();
}

void CharacterScreen::PreviousCharacter() {
    if (CharacterSelectionManager* manager = CharacterSelectionManager::Instance.Get()) manager->PreviousCharacter();
}

void CharacterScreen::OnEnabled() {
    if (SK_ShowroomCamera* camera = showRoomCamera.Get()) camera->target = characterCameraTarget;
}

void CharacterScreen::OnDisabled() {
    if (SK_ShowroomCamera* camera = showRoomCamera.Get()) camera->target = vehicleCameraTarget;
}

} // namespace Orvanta
