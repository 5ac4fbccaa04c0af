#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/carkit/UpgradePartManager.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerClickHandler.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

// An upgrade button of the garage, charged per level: one click tests, charges and raises the shown
// car's upgrade in one step through its upgrade manager, so nothing is charged for a level that is
// refused and no level is given without its charge. The level comes from the manager, never from a
// label. A click short of coins (the button is then not usable, but still hears the click) shows
// how many coins are missing.
class SK_UIPurchasable_ForUpgrades final : public engine::Script, public ui::PointerClickHandler {
public:
    static constexpr std::string_view kShortText = " More Money Needed To Purchase This Item!";
    static constexpr std::string_view kOwnedText = "Owned";

    carkit::UpgradeKind kind = carkit::UpgradeKind::Engine;
    engine::Ref<ui::Button> upgraderButton; // the object's own button when not set
    bool canUpgrade = true;                 // the level is below maxLevel
    bool canPurchase = true;                // the balance covers the price
    int price = 1000;                       // coins per level
    int maxLevel = 5;
    engine::Ref<ui::Text> priceText;        // "$ <price>", or "Owned" at the top level
    engine::Ref<ui::Text> levelText;        // the shown car's level
    std::shared_ptr<audio::AudioClip> unlockAudioclip;

    // The shown car's level of this upgrade; -1 without a car or an upgrade manager.
    int Level() const;
    void OnPointerClick(const ui::PointerEventData& eventData) override;

    // The price label: "$ 1500" while a level can be bought, "Owned" at the top.
    static std::string PriceLabel(bool canUpgrade, int price);
    // The banner for a click short of coins: "250 More Money Needed To Purchase This Item!".
    static std::string ShortBanner(int missingCoins);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Refresh();
};
