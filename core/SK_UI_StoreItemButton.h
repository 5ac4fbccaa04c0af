#pragma once
#include "platform/engine/Script.h"

// A coin pack of the coin store. Packs are granted without payment; the price is only shown.
class SK_UI_StoreItemButton final : public engine::Script {
public:
    float price = 4.99f;  // shown in the confirmation
    int amount = 25000;   // coins granted on confirm

    // Bound to the pack's button: asks the main menu for the confirmation.
    void OnClick();
};
