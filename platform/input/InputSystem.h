#pragma once
#include "platform/engine/System.h"

namespace input {

// Polls the input source at the start of every frame. Input::SetSource installs it on the
// running engine; Install() does it up front. Installing again, or on a fresh engine, is safe.
class InputSystem final : public engine::System {
public:
    static InputSystem& Instance();
    static void Install();

    void OnInput() override;
};

} // namespace input
