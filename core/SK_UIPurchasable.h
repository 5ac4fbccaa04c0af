#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerClickHandler.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

// A garage item bought once with coins and then free to use on every car: its button (which applies
// the item) is usable only once the item is bought. A click on the locked item buys it when the
// balance covers the price; that click does not apply it, as the button opens on the next frame.
// Bought items are kept under "Unlocked_" followed by the item object's name, saved at once.
class SK_UIPurchasable final : public engine::Script, public ui::PointerClickHandler {
public:
    static constexpr std::string_view kUnlockedPrefix = "Unlocked_";
    static constexpr std::string_view kOwnedText = "تم امتلاكه"; // "owned"

    bool canPurchase = true;                    // the balance covers the price
    engine::Ref<ui::Button> button;             // the item's own button when not set
    bool unlocked = false;
    int price = 1000;                           // coins
    engine::Ref<ui::Text> priceText;            // "$ <price>", replaced by the owned label once bought
    engine::Ref<engine::GameObject> lockImage;  // shown while locked
    std::shared_ptr<audio::AudioClip> unlockAudioclip;
    bool isRTLTextGenerated = false;

    std::string UnlockKey() const;
    void OnPointerClick(const ui::PointerEventData& eventData) override;

    // The purchase sound: a flat one-shot on `item`, gone when it ends. Nothing without a clip.
    static void PlayPurchaseSound(engine::GameObject& item, const std::shared_ptr<audio::AudioClip>& clip);
    // The price as the garage writes it: "$ 1500".
    static std::string PriceLabel(int price);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void BuildOwnedLabel();
};
