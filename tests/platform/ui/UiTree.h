/*
 * Creates a canvas object, or a named child under a given parent, in the current engine, which
 * must therefore exist before either function is called.
 */
#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

#include <string>

namespace ui_test {

// Builds small UI trees for the tests.
inline engine::GameObject& Root(const std::string& name = "Canvas") {
    auto& o = engine::Engine::Get().CreateObject(name);
    o.AddComponent<ui::Canvas>();
    return o;
}

inline engine::GameObject& Child(engine::GameObject& parent, const std::string& name) {
    return engine::Engine::Get().CreateObject(name, &parent.transform());
}

} // namespace ui_test
