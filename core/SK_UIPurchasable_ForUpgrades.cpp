/*
 * Sells upgrade levels for the shown car. Refresh reads the level and the balance anew on enable
 * and on every frame and writes them to the button and the labels, so the public flags are
 * results, not inputs. A click asks the upgrade manager again instead of relying on those flags,
 * then lets the manager run the charge as part of the upgrade.
 */
#include "core/SK_UIPurchasable_ForUpgrades.h"

#include "core/SK_API.h"
#include "core/SK_Numbers.h"
#include "core/SK_ShownCar.h"
#include "core/SK_UIInformer.h"
#include "core/SK_UIPurchasable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include <string>

std::string SK_UIPurchasable_ForUpgrades::PriceLabel(bool canUpgrade, int price) {
    return canUpgrade ? SK_UIPurchasable::PriceLabel(price) : std::string(kOwnedText);
}

std::string SK_UIPurchasable_ForUpgrades::ShortBanner(int missingCoins) {
    return SK_Numbers::F0(missingCoins) + std::string(kShortText);
}

int SK_UIPurchasable_ForUpgrades::Level() const {
    VHX_VehicleUpgrade_UpgradeManager* upgrades = SK_ShownCar::Upgrades();
    return upgrades ? upgrades->Level(kind) : -1;
}

void SK_UIPurchasable_ForUpgrades::OnCreated() {
    if (!upgraderButton) upgraderButton = GetComponent<ui::Button>();
}

void SK_UIPurchasable_ForUpgrades::OnEnabled() { Refresh(); }

void SK_UIPurchasable_ForUpgrades::OnFrame() { Refresh(); }

// Every frame, so a reset car can be upgraded again at once.
void SK_UIPurchasable_ForUpgrades::Refresh() {
    const int level = Level();
    // Level() gives -1 without a car or manager, which must not pass as a level below the maximum.
    canUpgrade = level >= 0 && level < maxLevel;
    canPurchase = SK_API::GetCoins() >= price;
    if (ui::Button* button = upgraderButton.Get()) button->SetInteractable(canPurchase && canUpgrade);
    // An unknown level shows the price; canUpgrade alone is false there too and would read
    // "Owned".
    if (priceText) priceText->SetText(PriceLabel(canUpgrade || level < 0, price));
    if (levelText) levelText->SetText(level >= 0 ? std::to_string(level) : std::string());
}

void SK_UIPurchasable_ForUpgrades::OnPointerClick(const ui::PointerEventData&) {
    VHX_VehicleUpgrade_UpgradeManager* upgrades = SK_ShownCar::Upgrades();
    if (!upgrades) {
        engine::Log::Warning("Upgrade " + gameObject().name() + " ignored: the shown car has no upgrade manager");
        return;
    }
    const int level = upgrades->Level(kind);
    if (level >= maxLevel) {
        canUpgrade = false;
        return;
    }
    const int coins = SK_API::GetCoins();
    if (coins < price) {
        // With a price of 1000 and 750 coins the banner names 250.
        if (SK_UIInformer* banner = SK_UIInformer::Instance.Get()) banner->Info(ShortBanner(price - coins));
        return;
    }
    // The callback takes the coins when the manager calls it and returns true to accept; the
    // balance was tested above, so it does not test again.
    const bool upgraded = upgrades->Upgrade(kind, [this] {
        SK_API::ConsumeCoins(price);
        return true;
    });
    if (upgraded)
        SK_UIPurchasable::PlayPurchaseSound(gameObject(), unlockAudioclip);
    else
        engine::Log::Warning("Upgrade " + gameObject().name() + " refused by the car; nothing was charged");
    // Shows the new level and balance now rather than on the next frame.
    Refresh();
}
