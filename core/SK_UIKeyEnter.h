#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"

#include <string>

// Clicks the button on its object when the named input button goes down (enter confirms a dialog).
// An empty name never clicks.
class SK_UIKeyEnter final : public engine::Script {
public:
    std::string inputName = "Submit";

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Ref<ui::Button> button;
};
