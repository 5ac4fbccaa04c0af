/*
 * Turns one polled frame per Update into the key, button and axis state that the game asks for by
 * key or name. All the static methods share one State object, without locking, so they belong on
 * one thread. Update saves the previous keys, polls the source, folds held keys into buttons and
 * axes, and last works out whether something went down. The getters compare current with previous
 * flags, so their answers stay the same until the next Update or reset.
 */
#include "platform/input/Input.h"

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace input {
namespace {

// Down is held without wasHeld, and up is the reverse; Update shifts one into the other once per
// frame.
struct ButtonState {
    bool held = false;
    bool wasHeld = false;
};

struct AxisState {
    float raw = 0.0f;
    float smoothed = 0.0f;
};

std::vector<InputAxis> DefaultAxes() {
    auto axis = [](std::string name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos, bool smooth) {
        InputAxis a;
        a.name = std::move(name);
        a.negative = neg;
        a.positive = pos;
        a.altNegative = altNeg;
        a.altPositive = altPos;
        // At 3 units per second a key takes a third of a second to reach full deflection. The
        // button-like axes keep the InputAxis default rates, which reach it within a normal frame.
        if (smooth) {
            a.gravity = 3.0f;
            a.sensitivity = 3.0f;
            a.snap = true;
        }
        return a;
    };
    using K = KeyCode;
    return {
        axis("Horizontal", K::LeftArrow, K::RightArrow, K::A, K::D, true),
        axis("Vertical", K::DownArrow, K::UpArrow, K::S, K::W, true),
        axis("Submit", K::None, K::Return, K::None, K::KeypadEnter, false),
        axis("Cancel", K::None, K::Escape, K::None, K::None, false),
        axis("Jump", K::None, K::Space, K::None, K::None, false),
        axis("Fire1", K::None, K::LeftControl, K::None, K::Mouse0, false),
    };
}

struct State {
    std::shared_ptr<InputSource> source;
    std::vector<InputAxis> axes = DefaultAxes();
    InputFrame frame;
    std::bitset<KeyCount> previousKeys;
    std::map<std::string, ButtonState, std::less<>> buttons;
    std::map<std::string, AxisState, std::less<>> axisStates;
    // The pointers stay valid while entries are added, because std::map doesn't move its nodes.
    // They must be rebuilt whenever axes changes or axisStates is cleared.
    std::vector<AxisState*> axisStateOf;  // by index in axes: the frame's update looks nothing up by name
    bool anyDown = false;
    std::set<std::string, std::less<>> reported;  // unknown names already logged

    State() { KeepAxisStates(); }
    void KeepAxisStates() {
        axisStateOf.clear();
        // Indexing creates the missing entry, so Axis finds a configured name even before the
        // first Update. Two axes with the same name share one state.
        for (const auto& a : axes) axisStateOf.push_back(&axisStates[a.name]);
    }
};

State& S() {
    static State state;
    return state;
}

void ReportUnknown(std::string_view what, std::string_view name) {
    auto& reported = S().reported;
    // The kind is part of the key, so the same name is logged once as a button and once as an
    // axis. ResetState doesn't clear this set.
    std::string key = std::string(what) + ":" + std::string(name);
    if (reported.contains(key)) return;
    reported.insert(key);
    engine::Log::Error("Input " + std::string(what) + " '" + std::string(name) + "' is not set up");
}

const ButtonState* Button(std::string_view name) {
    InputSystem::Install();
    auto& buttons = S().buttons;
    if (auto it = buttons.find(name); it != buttons.end()) return &it->second;
    // A button gets its map entry only when first held, so an axis name missing from the map is
    // still a known button.
    for (const auto& a : S().axes)
        if (a.name == name) return nullptr;  // set up, never held yet
    ReportUnknown("button", name);
    return nullptr;
}

const AxisState* Axis(std::string_view name) {
    InputSystem::Install();
    auto& states = S().axisStates;
    if (auto it = states.find(name); it != states.end()) return &it->second;
    ReportUnknown("axis", name);
    return nullptr;
}

std::optional<KeyCode> Key(std::string_view name) {
    auto key = KeyFromName(name);
    if (!key) ReportUnknown("key", name);
    return key;
}

// Guards the bitset indexing below: None, Count and values beyond them read as not held instead of
// indexing out of range.
bool IsKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
bool Held(KeyCode key) { return IsKey(key) && S().frame.keys[static_cast<std::size_t>(key)]; }
bool WasHeld(KeyCode key) { return IsKey(key) && S().previousKeys[static_cast<std::size_t>(key)]; }

// Moves towards a pressed direction by sensitivity and back to rest by gravity. With snap,
// sensitivity 3 and dt 0.1, a current 0.5 and target -1 first drop to 0 and then give -0.3;
// without snap the result is 0.2.
float Smooth(const InputAxis& axis, float current, float target, float dt) {
    if (target != 0.0f) {
        if (axis.snap && current != 0.0f && (current > 0.0f) != (target > 0.0f)) current = 0.0f;
        if (axis.sensitivity <= 0.0f) return target;
        return engine::Mathf::MoveTowards(current, target, axis.sensitivity * dt);
    }
    if (axis.gravity <= 0.0f) return 0.0f;
    return engine::Mathf::MoveTowards(current, 0.0f, axis.gravity * dt);
}

void ResetState() {
    State& s = S();
    s.frame = {};
    s.previousKeys.reset();
    s.buttons.clear();
    s.axisStates.clear();
    // Must follow the clear, which destroyed the entries that axisStateOf points to.
    s.KeepAxisStates();
    s.anyDown = false;
}

} // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) {
    S().source = std::move(source);
    // Emptying both the current and previous keys means no Up is reported for what was held. A key
    // the new source holds at the next Update counts as newly pressed.
    ResetState();
    InputSystem::Install();
}

void Input::SetAxes(std::vector<InputAxis> axes) {
    S().axes = std::move(axes);
    // Besides forgetting held input, this rebuilds axisStateOf, which Update indexes in step with
    // the axes.
    ResetState();
}

void Input::ResetAxes() { SetAxes(DefaultAxes()); }

// Refers to the live list, so a later SetAxes changes what the caller sees and invalidates
// references to its elements.
const std::vector<InputAxis>& Input::axes() { return S().axes; }

void Input::Update(float dt) {
    State& s = S();
    // Copied before the frame is emptied, or every held key would look newly pressed. Whatever the
    // source then leaves unfilled, or a null source, reads as released.
    s.previousKeys = s.frame.keys;
    s.frame = {};
    if (s.source) s.source->Poll(s.frame);

    // Released buttons keep their entry with held false, which gives GetButtonUp its one frame.
    // The shift has to come before the source's names and the axis keys set held again.
    for (auto& [name, b] : s.buttons) {
        b.wasHeld = b.held;
        b.held = false;
    }
    for (const auto& name : s.frame.buttons) s.buttons[name].held = true;

    for (std::size_t i = 0; i < s.axes.size(); ++i) {
        const InputAxis& axis = s.axes[i];
        // Opposite keys cancel: left and right together give 1 - 1 = 0, yet the axis still counts
        // as a held button.
        float keys = (Held(axis.positive) || Held(axis.altPositive) ? 1.0f : 0.0f) -
                     (Held(axis.negative) || Held(axis.altNegative) ? 1.0f : 0.0f);
        bool anyHeld = Held(axis.positive) || Held(axis.altPositive) || Held(axis.negative) || Held(axis.altNegative);
        if (anyHeld) s.buttons[axis.name].held = true;

        AxisState& st = *s.axisStateOf[i];
        auto analog = std::find_if(s.frame.axes.begin(), s.frame.axes.end(),
                                   [&](const auto& a) { return a.first == axis.name; });
        // A missing or NaN analog value becomes 0, which hands the axis over to the keys below.
        float value = analog == s.frame.axes.end() || std::isnan(analog->second)
                          ? 0.0f
                          : engine::Mathf::Clamp(analog->second, -1.0f, 1.0f);
        if (std::fabs(value) < axis.dead) value = 0.0f;
        if (value != 0.0f) {
            // A live analog value overrides the keys and also replaces the smoothed value, so when
            // the stick returns to 0 the key smoothing carries on from its last position.
            st.raw = st.smoothed = value;
        } else {
            st.raw = keys;
            st.smoothed = Smooth(axis, st.smoothed, keys, dt);
        }
    }

    // Bits set now but not in the previous frame; None is dropped because it stands for no key.
    std::bitset<KeyCount> pressed = s.frame.keys & ~s.previousKeys;
    pressed.reset(static_cast<std::size_t>(KeyCode::None));
    s.anyDown = pressed.any();
    // Catches named buttons that the source holds directly, with no key bit behind them.
    for (const auto& [name, b] : s.buttons)
        if (b.held && !b.wasHeld) s.anyDown = true;
}

bool Input::GetButton(std::string_view name) {
    const ButtonState* b = Button(name);
    return b && b->held;
}

bool Input::GetButtonDown(std::string_view name) {
    const ButtonState* b = Button(name);
    return b && b->held && !b->wasHeld;
}

bool Input::GetButtonUp(std::string_view name) {
    const ButtonState* b = Button(name);
    return b && !b->held && b->wasHeld;
}

bool Input::GetKey(KeyCode key) {
    InputSystem::Install();
    return Held(key);
}

bool Input::GetKeyDown(KeyCode key) {
    InputSystem::Install();
    return Held(key) && !WasHeld(key);
}

bool Input::GetKeyUp(KeyCode key) {
    InputSystem::Install();
    return !Held(key) && WasHeld(key);
}

bool Input::GetKey(std::string_view keyName) {
    auto key = Key(keyName);
    // An unknown key name reads as not pressed, after Key has reported it.
    return key && GetKey(*key);
}

bool Input::GetKeyDown(std::string_view keyName) {
    auto key = Key(keyName);
    return key && GetKeyDown(*key);
}

bool Input::GetKeyUp(std::string_view keyName) {
    auto key = Key(keyName);
    return key && GetKeyUp(*key);
}

float Input::GetAxis(std::string_view name) {
    const AxisState* a = Axis(name);
    return a ? a->smoothed : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    const AxisState* a = Axis(name);
    return a ? a->raw : 0.0f;
}

engine::Vector2 Input::mousePosition() { return S().frame.mousePosition; }

bool Input::anyKey() {
    InputSystem::Install();
    if (S().frame.keys.any()) return true;
    // The source can hold a named button without any key, so the key bits alone are not enough.
    for (const auto& [name, b] : S().buttons)
        if (b.held) return true;
    return false;
}

bool Input::anyKeyDown() {
    InputSystem::Install();
    // Worked out once in Update, so repeated calls within a frame agree.
    return S().anyDown;
}

} // namespace input
