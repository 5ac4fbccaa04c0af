#pragma once
#include "platform/engine/Vector2.h"

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace ui {

// Uses the UI as a player would, for the headless scripted player and for tests. Objects are found
// by a path of names from a scene root, "Canvas/Panel/Play", across the loaded scenes and the
// objects kept across loads; when several match, an active one wins. Each failed action returns
// false and logs a warning that names the path and the reason.
class UiDriver {
public:
    // The object at `path`, active or not; null when there is none.
    static engine::GameObject* Find(std::string_view path);

    // A pointer click on the object: it reaches every click handler there, clicks a Button or
    // flips a Toggle. False when the object is missing, inactive, not under an enabled canvas,
    // behind a canvas group that blocks raycasts, or its widget is disabled or not interactable.
    [[nodiscard]] static bool Click(std::string_view path);
    // Types `text` into an InputField (see InputField::TypeAsPlayer).
    [[nodiscard]] static bool Type(std::string_view path, std::string_view text);
    // Drags a Slider to `value` (clamped by the slider; notifies when it changes).
    [[nodiscard]] static bool SetSlider(std::string_view path, float value);

    // The pointer enters (`entered`) or leaves the object: every hover handler there hears it.
    // False when the object cannot be reached by the pointer or nothing there takes a hover.
    [[nodiscard]] static bool Hover(std::string_view path, bool entered);
    // A drag across the object by `delta` screen pixels, delivered to every drag handler there in
    // steps of at most 10 pixels, as a pointer moving over frames would be. False as for Hover.
    [[nodiscard]] static bool Drag(std::string_view path, engine::Vector2 delta);

    // The text shown at `path`: its Text, else its InputField's text, else the first Text below it
    // (a button's label). Empty, with a warning, when there is none.
    static std::string TextOf(std::string_view path);

    // The drawn UI (every canvas that is not inside another) as indented lines, one per object:
    //   Canvas: Canvas
    //     Play: Button, Text "Play"
    //     Options (inactive): Toggle on
    // Inactive objects show "(inactive)", disabled widgets "(disabled)", widgets that are not
    // interactable "(not interactable)". Each line ends with a line break.
    static std::string DumpTree();
};

} // namespace ui
