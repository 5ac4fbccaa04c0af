/*
 * Acts as a player on widgets named by object path, and prints the canvases as text. Actions
 * resolve the path with Find, test whether the pointer can reach the object, and then call the
 * widget or handlers; a refusal is logged with its reason and returned as false. Pointer events go
 * out through handles, because one handler may destroy or disable the next. TextOf and DumpTree
 * skip the reach tests, so they also read inactive objects.
 */
#include "platform/ui/UiDriver.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/DragHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerClickHandler.h"
#include "platform/ui/PointerHoverHandler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {
namespace {

std::vector<engine::Scene*> Scenes() {
    auto scenes = engine::Engine::Get().LoadedScenes();
    // The kept scene goes last, so Find prefers a match in a loaded scene when both are active.
    scenes.push_back(&engine::Engine::Get().KeptScene());
    return scenes;
}

// Follows the path one name at a time into every child that matches, since siblings may share a
// name. With rest "Row/Text" the head is "Row" and the tail "Text"; the next call has an empty
// tail, and the one after adds the object. An object being destroyed cuts off its whole branch.
void Collect(engine::GameObject& object, std::string_view rest, std::vector<engine::GameObject*>& out) {
    if (object.IsDestroying()) return;
    if (rest.empty()) {
        out.push_back(&object);
        return;
    }
    auto slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (engine::Transform* child : object.transform().children())
        if (child->gameObject().name() == head) Collect(child->gameObject(), tail, out);
}

void Warn(std::string_view action, std::string_view path, std::string_view reason) {
    engine::Log::Warning(fmt::format("UI {} on '{}' ignored: {}", action, path, reason));
}

// Whether a pointer can reach the object at all; the reason when it cannot.
const char* Unreachable(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) return "the object is inactive";
    if (!Canvas::IsDrawnOnCanvas(object)) return "it is not on an enabled canvas";
    if (!CanvasGroup::AllowsRaycasts(object)) return "a canvas group above it blocks the pointer";
    auto graphics = object.GetComponents<Graphic>();
    // An object without graphics passes. One that has some needs at least one that is enabled and
    // a raycast target, so a label from UiBuilder, whose raycast target is off, is refused when
    // named directly.
    if (!graphics.empty()) {
        bool target = false;
        for (const Graphic* g : graphics) target = target || (g->enabled() && g->raycastTarget());
        if (!target) return "none of its graphics is a raycast target";
    }
    return nullptr;
}

// Why a widget cannot be used, or null.
const char* Unusable(const Selectable& widget) {
    if (!widget.enabled()) return "the widget is disabled";
    if (!widget.interactable()) return "the widget is not interactable";
    // IsInteractable covers the widget's own flag too. That flag was tested just above, so a
    // failure here can be blamed on a canvas group.
    if (!widget.IsInteractable()) return "a canvas group above it is not interactable";
    return nullptr;
}

// The gate for actions that need one particular widget: gives it back when it is reachable and
// usable, otherwise logs the first obstacle and returns null. The kind is text for the warning,
// while the search itself goes by the template type.
template <typename Widget>
Widget* FindWidget(std::string_view action, std::string_view path, std::string_view kind) {
    engine::GameObject* object = UiDriver::Find(path);
    if (!object) {
        Warn(action, path, "no such object");
        return nullptr;
    }
    if (const char* reason = Unreachable(*object)) {
        Warn(action, path, reason);
        return nullptr;
    }
    auto* widget = object->GetComponent<Widget>();
    if (!widget) {
        Warn(action, path, fmt::format("it has no {}", kind));
        return nullptr;
    }
    if (const char* reason = Unusable(*widget)) {
        Warn(action, path, reason);
        return nullptr;
    }
    return widget;
}

// The enabled handlers of type Handler on a reachable object, as live handles; empty (with a
// warning) when the object is missing, out of the pointer's reach or has none.
template <typename Handler>
std::vector<engine::Ref<engine::Component>> PointerHandlers(std::string_view action, std::string_view path) {
    std::vector<engine::Ref<engine::Component>> handlers;
    engine::GameObject* object = UiDriver::Find(path);
    if (!object) {
        Warn(action, path, "no such object");
        return handlers;
    }
    if (const char* reason = Unreachable(*object)) {
        Warn(action, path, reason);
        return handlers;
    }
    for (const auto& c : object->components()) {
        if (!dynamic_cast<Handler*>(c.get()) || c->IsDestroying()) continue;
        // A component that is not a Behaviour has no enabled state to test, so it is taken as it
        // is.
        auto* behaviour = dynamic_cast<engine::Behaviour*>(c.get());
        if (!behaviour || behaviour->isActiveAndEnabled()) handlers.emplace_back(c.get());
    }
    if (handlers.empty()) Warn(action, path, "nothing there takes it");
    return handlers;
}

// Tests each handler again just before its call, because an earlier one may have destroyed or
// disabled it. The list itself is left unchanged, which lets Drag use it for many events. Handlers
// must hold only components that passed the cast to Handler, as the result of the cast here is not
// tested.
template <typename Handler, typename Call>
void Deliver(std::vector<engine::Ref<engine::Component>>& handlers, Call call) {
    for (auto& ref : handlers) {
        engine::Component* c = ref.Get();
        if (!c || c->IsDestroying()) continue;
        if (auto* b = dynamic_cast<engine::Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
    }
}

// Leaves out trailing zeros: 1.0f prints as 1 and 0.5f as 0.5.
std::string Number(float v) { return fmt::format("{:g}", v); }

// Line breaks and quotes are escaped so that a text of several lines stays on its object's line in
// the dump.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

std::string Flags(const engine::Behaviour& b) {
    // Disabled takes precedence, so at most one note follows a widget.
    if (!b.enabled()) return " (disabled)";
    if (auto* s = dynamic_cast<const Selectable*>(&b); s && !s->IsInteractable()) return " (not interactable)";
    return "";
}

// The widget part of a dump line for one component, empty for components the dump does not show.
std::string Describe(const engine::Component& c) {
    if (auto* w = dynamic_cast<const Canvas*>(&c)) return "Canvas" + Flags(*w);
    if (auto* w = dynamic_cast<const CanvasGroup*>(&c)) {
        // Put together here because several notes can apply at once, as in "CanvasGroup alpha 0.5
        // not interactable no pointer".
        std::string s = "CanvasGroup alpha " + Number(w->alpha());
        if (!w->interactable()) s += " not interactable";
        if (!w->blocksRaycasts()) s += " no pointer";
        return s + (w->enabled() ? "" : " (disabled)");
    }
    if (auto* w = dynamic_cast<const Text*>(&c)) return "Text " + Quoted(w->text()) + Flags(*w);
    if (auto* w = dynamic_cast<const Image*>(&c)) {
        std::string s = "Image";
        if (!w->sprite().empty()) s += " " + w->sprite();
        if (w->type() == ImageType::Filled) s += " fill " + Number(w->fillAmount());
        return s + Flags(*w);
    }
    if (auto* w = dynamic_cast<const Button*>(&c)) return "Button" + Flags(*w);
    if (auto* w = dynamic_cast<const Toggle*>(&c)) return std::string("Toggle ") + (w->isOn() ? "on" : "off") + Flags(*w);
    if (auto* w = dynamic_cast<const Slider*>(&c)) return "Slider " + Number(w->value()) + Flags(*w);
    if (auto* w = dynamic_cast<const InputField*>(&c)) return "InputField " + Quoted(w->text()) + Flags(*w);
    return {};
}

// Writes one line for the object, indented two spaces a level, then its children below it. A
// switched-off toggle with an image, at depth 1, gives "  Music: Image, Toggle off". Objects with
// nothing to describe still get their line, which keeps the shape of the tree.
void Dump(const engine::GameObject& object, int depth, std::string& out) {
    if (object.IsDestroying()) return;
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += object.name();
    // Uses the object's own switch, so children of an inactive object are not marked unless they
    // are switched off themselves.
    if (!object.activeSelf()) line += " (inactive)";
    std::string widgets;
    for (const auto& c : object.components()) {
        if (c->IsDestroying()) continue;
        std::string d = Describe(*c);
        if (d.empty()) continue;
        widgets += (widgets.empty() ? ": " : ", ") + d;
    }
    out += line + widgets + "\n";
    for (const engine::Transform* child : object.transform().children()) Dump(child->gameObject(), depth + 1, out);
}

// Stops at the first canvas on a branch, because Dump prints everything below it; going further
// would print nested canvases twice. Objects above a canvas are passed through without a line.
void DumpCanvases(const engine::GameObject& object, std::string& out) {
    if (object.IsDestroying()) return;
    if (object.GetComponent<Canvas>()) {
        Dump(object, 0, out);
        return;
    }
    for (const engine::Transform* child : object.transform().children()) DumpCanvases(child->gameObject(), out);
}

} // namespace

// Gathers all matches before choosing, so an inactive namesake that comes earlier does not hide an
// active object. If none is active the first match is returned, which lets the callers report it
// as inactive rather than missing.
engine::GameObject* UiDriver::Find(std::string_view path) {
    if (!engine::Engine::Exists() || path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<engine::GameObject*> matches;
    for (engine::Scene* scene : Scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->name() == rootName) Collect(*root, rest, matches);
    for (engine::GameObject* o : matches)
        if (o->activeInHierarchy()) return o;
    return matches.empty() ? nullptr : matches.front();
}

bool UiDriver::Click(std::string_view path) {
    engine::GameObject* object = Find(path);
    if (!object) {
        Warn("click", path, "no such object");
        return false;
    }
    if (const char* reason = Unreachable(*object)) {
        Warn("click", path, reason);
        return false;
    }
    // Every handler on the object gets the click; a widget among them decides the result.
    std::vector<engine::Ref<engine::Component>> handlers;
    // The verdict is formed before delivery, since a handler may disable the widget or destroy the
    // object. The first refusal is kept for the warning.
    const char* refused = nullptr;
    bool widgetUsable = false;
    for (const auto& c : object->components()) {
        auto* handler = dynamic_cast<PointerClickHandler*>(c.get());
        if (!handler || c->IsDestroying()) continue;
        if (auto* widget = dynamic_cast<const Selectable*>(c.get())) {
            const char* reason = Unusable(*widget);
            widgetUsable = widgetUsable || !reason;
            if (reason && !refused) refused = reason;
        }
        auto* behaviour = dynamic_cast<engine::Behaviour*>(c.get());
        // The enabled flag is enough here, as Unreachable has already made sure that the object is
        // active in the hierarchy. A widget that is not interactable is still added: it decides
        // for itself, as Toggle does with IsUsable.
        if (!behaviour || behaviour->enabled()) handlers.emplace_back(c.get());
    }
    PointerEventData event;
    // The object may be gone after this call, so the rest relies on what was gathered above.
    Deliver<PointerClickHandler>(handlers, [&](PointerClickHandler& h) { h.OnPointerClick(event); });
    // One usable widget makes the click count even if another was refused. With refused widgets
    // alone the result is false, although other handlers beside them have had the click.
    if (widgetUsable) return true;
    if (refused) {
        Warn("click", path, refused);
        return false;
    }
    // Deliver removes nothing from the list, so empty means that no handler was there to begin
    // with.
    if (handlers.empty()) {
        Warn("click", path, "nothing there takes a click");
        return false;
    }
    return true;
}

bool UiDriver::Type(std::string_view path, std::string_view text) {
    InputField* field = FindWidget<InputField>("typing", path, "InputField");
    if (!field) return false;
    field->TypeAsPlayer(text);
    return true;
}

bool UiDriver::SetSlider(std::string_view path, float value) {
    Slider* slider = FindWidget<Slider>("slider drag", path, "Slider");
    if (!slider) return false;
    // The slider clamps for itself: 7 on a 0..1 slider is stored as 1, and the drag still counts
    // as done.
    slider->SetValue(value);
    return true;
}

bool UiDriver::Hover(std::string_view path, bool entered) {
    // Nothing is remembered between calls, so an exit can be sent without an enter before it;
    // pairing them is up to the caller.
    auto handlers = PointerHandlers<PointerHoverHandler>(entered ? "pointer enter" : "pointer exit", path);
    if (handlers.empty()) return false;
    PointerEventData event;
    Deliver<PointerHoverHandler>(handlers, [&](PointerHoverHandler& h) {
        if (entered)
            h.OnPointerEnter(event);
        else
            h.OnPointerExit(event);
    });
    return true;
}

bool UiDriver::Drag(std::string_view path, engine::Vector2 delta) {
    // Must come before the step count, because converting a NaN or infinite length to int is
    // undefined.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) {
        Warn("drag", path, "the distance is not a number");
        return false;
    }
    auto handlers = PointerHandlers<DragHandler>("drag", path);
    if (handlers.empty()) return false;
    constexpr float kStepPixels = 10.0f;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // Splits the drag into equal moves of at most about 10 pixels. A delta of (30, 40) has length
    // 50 and becomes 5 steps of (6, 8); a delta of zero still gives one event, thanks to the
    // minimum of 1, which also prevents a division by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kStepPixels)));
    PointerEventData event;
    event.delta = {delta.x / static_cast<float>(steps), delta.y / static_cast<float>(steps)};
    for (int i = 0; i < steps; ++i) {
        // Moved on before delivery, so the first event already includes the first step.
        event.position = {event.position.x + event.delta.x, event.position.y + event.delta.y};
        Deliver<DragHandler>(handlers, [&](DragHandler& h) { h.OnDrag(event); });
    }
    return true;
}

std::string UiDriver::TextOf(std::string_view path) {
    engine::GameObject* object = Find(path);
    if (!object) {
        engine::Log::Warning(fmt::format("UI text of '{}': no such object", path));
        return {};
    }
    // The object's own label or field comes before its children, so naming a button made by
    // UiBuilder gives the caption from its child "Text".
    if (auto* text = object->GetComponent<Text>()) return text->text();
    if (auto* field = object->GetComponent<InputField>()) return field->text();
    if (auto* text = object->GetComponentInChildren<Text>(true)) return text->text();
    engine::Log::Warning(fmt::format("UI text of '{}': it shows no text", path));
    return {};
}

std::string UiDriver::DumpTree() {
    std::string out;
    if (!engine::Engine::Exists()) return out;
    // Roots without a canvas in their tree add nothing, so the text may be empty even with scenes
    // loaded.
    for (engine::Scene* scene : Scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects()) DumpCanvases(*root, out);
    return out;
}

} // namespace ui
