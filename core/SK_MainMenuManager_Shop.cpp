// The coin store and the rewarded car unlock of the main menu.
#include "core/SK_MainMenuManager.h"

#include "core/SK_API.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_UI_StoreItemButton.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"

#include <fmt/format.h>

#include <string>

namespace {

void LogCarEvent(std::string_view name, const std::string& car) {
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent(name, "CarName", car);
}

} // namespace

void SK_MainMenuManager::AttemptPurchaseStoreItem(SK_UI_StoreItemButton& item) {
    if (purchaseConfirmationMenu) purchaseConfirmationMenu->SetActive(true);
    lastSelectedStoreItem = &item;
    // The shortest text that reads back as the same float ("4.99").
    if (storeItemPriceText) storeItemPriceText->SetText(fmt::format("{}", item.price));
    if (storeConfirmationButtons) storeConfirmationButtons->SetActive(true);
}

void SK_MainMenuManager::CancelPurchaseStoreItem() {
    if (purchaseConfirmationMenu) purchaseConfirmationMenu->SetActive(false);
    if (storeItemPriceText) storeItemPriceText->SetText(std::string());
    if (storeConfirmationButtons) storeConfirmationButtons->SetActive(false);
    lastSelectedStoreItem = nullptr;
}

void SK_MainMenuManager::ConfirmPurchaseStoreItem() {
    SK_UI_StoreItemButton* item = lastSelectedStoreItem.Get();
    const int amount = item ? item->amount : 0;
    CancelPurchaseStoreItem();
    if (item) SK_API::AddCoins(amount);
}

void SK_MainMenuManager::WatchAd() {
    const SK_PlayerCars::SelectablePlayerCars* entry = SK_PlayerCars::Instance().At(selectedPlayerCarIndex);
    if (!entry) return;
    // The car shown when the ad was asked for is the one it unlocks, whatever is shown when it ends.
    const int carIndex = selectedPlayerCarIndex;
    const std::string car(entry->CarName());
    LogCarEvent("UnlockCarAttempt", car);
    Orvanta::AdsManager::Instance().ShowRewardedVideo(
        [menu = engine::Ref<SK_MainMenuManager>(this), carIndex, car](bool watched) {
            if (watched) SK_API::UnlockCar(carIndex);
            LogCarEvent(watched ? "UnlockCarSuccess" : "UnlockCarSkipped", car);
            if (SK_MainMenuManager* live = menu.Get()) live->SpawnPlayer();
        },
        "RewardedAd_CarUnlock_Failed_" + car);
}
