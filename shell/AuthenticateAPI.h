#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/InputField.h"

#include <functional>

namespace Orvanta {

// The welcome screen's side of the web service: signs in when shown while no token is stored, and sends
// the chosen name when the confirm button calls ChangeName.
class AuthenticateAPI final : public engine::Script {
public:
    // The component the name change runs on so that it outlives the welcome screen: the main menu manager,
    // filled in by the main menu. Without one the request runs on this component.
    static inline std::function<engine::Script*()> nameChangeHost;

    // ---- scene data
    engine::Ref<ui::InputField> nameInputField;

    // Bound to the confirm button. An empty field sends "PLAYER_" and a number from 0 to 99998; a name of
    // fewer than 4 UTF-16 units sends nothing.
    void ChangeName();

protected:
    void OnEnabled() override;
};

} // namespace Orvanta
