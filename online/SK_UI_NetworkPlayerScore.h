#pragma once
#include "core/SK_UI_NetworkPlayerLine.h"
#include "platform/engine/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The live score line of one network player: place in the room's order, nickname and banked points.
// Once the player's car is gone the line turns red and hides after kLostSeconds. Main thread only.
class SK_UI_NetworkPlayerScore final : public SK_UI_NetworkPlayerLine {
public:
    static constexpr float kLostSeconds = 5.0f;

    engine::Ref<ui::Text> playerPlace, playerName, playerScore;
    engine::Ref<ui::Image> background;

    float timeout() const { return _timeout; }

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Color _backgroundColor;
    float _timeout = 0.0f;
};
