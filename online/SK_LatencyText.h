#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"

// The ping in the room, as "85 Ms", refreshed every second; empty outside a room. Main thread only.
class SK_LatencyText final : public engine::Script {
public:
    void UpdateText();

protected:
    void OnStarted() override;

private:
    engine::Ref<ui::Text> _text;
};
