/*
 * One shared system, added to the engine if it exists, passes unscaled frame time to
 * Input::Update; with no engine, Install does nothing.
 */
#include "platform/input/InputSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

namespace input {

InputSystem& InputSystem::Instance() {
    static InputSystem system;
    return system;
}

void InputSystem::Install() {
    if (engine::Engine::Exists()) engine::Engine::Get().AddSystem(Instance());
}

void InputSystem::OnInput() { Input::Update(engine::Time::unscaledDeltaTime()); }

} // namespace input
