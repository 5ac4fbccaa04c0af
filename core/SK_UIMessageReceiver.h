#pragma once

// Answers the messages the HUD sends by name to every component of its game-over panel when a race
// ends: "Animate" starts a slide-in, "GetNumber" takes the number a label shows so it can count up to
// it. The HUD's slide and count animations derive from it beside their component base.
class SK_UIMessageReceiver {
public:
    virtual ~SK_UIMessageReceiver() = default;
    virtual void Animate() {}
    virtual void GetNumber() {}
};
