/*
 * Passes this pack to the main menu, if there is one.
 */
#include "core/SK_UI_StoreItemButton.h"

#include "core/SK_MainMenuManager.h"

void SK_UI_StoreItemButton::OnClick() {
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->AttemptPurchaseStoreItem(*this);
}
