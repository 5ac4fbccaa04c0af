#pragma once
#include "core/SK_ShowroomCamera.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

namespace Orvanta {

// The main menu's character screen: while it is open the showroom camera orbits the character
// preview, and when it closes the camera goes back to the car. Its buttons step through the
// characters of the menu's CharacterSelectionManager. Main thread only.
class CharacterScreen final : public engine::Script {
public:
    engine::Ref<SK_ShowroomCamera> showRoomCamera;
    engine::Ref<engine::Transform> characterCameraTarget;
    engine::Ref<engine::Transform> vehicleCameraTarget;

    void NextCharacter();
    void PreviousCharacter();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace Orvanta
