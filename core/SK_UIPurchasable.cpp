/*
 * Sells one garage item for coins and shows its state. Enabling reads the saved key into
 * `unlocked`; the frame update then derives the button, the lock image and the label from that
 * flag, so a purchase only has to set it. A click on a locked item checks the balance, charges,
 * saves and plays the sound, reporting the attempt and its outcome to analytics when the manager
 * exists.
 */
#include "core/SK_UIPurchasable.h"

#include "core/SK_API.h"
#include "core/SK_CreateAudioSource.h"
#include "core/SK_Numbers.h"
#include "core/SK_Prefs.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/text/Shaping.h"
#include "platform/ui/RectTransform.h"
#include "shell/FirebaseManager.h"

namespace {

void Send(std::string_view event, const std::string& item) {
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent(event, "AccessosryName", item);
}

} // namespace

std::string SK_UIPurchasable::UnlockKey() const { return std::string(kUnlockedPrefix) + gameObject().name(); }

std::string SK_UIPurchasable::PriceLabel(int price) { return "$ " + SK_Numbers::F0(price); }

void SK_UIPurchasable::PlayPurchaseSound(engine::GameObject& item, const std::shared_ptr<audio::AudioClip>& clip) {
    if (clip) SK_CreateAudioSource::NewAudioSource(item, clip->name(), 0.0f, 0.0f, 1.0f, clip, false, true, true);
}

void SK_UIPurchasable::OnCreated() {
    if (!button) button = GetComponent<ui::Button>();
}

void SK_UIPurchasable::OnEnabled() {
    // Only ever turns the flag on, so an item already marked unlocked in the scene stays unlocked
    // without a saved key.
    if (prefs::Prefs::HasKey(UnlockKey())) unlocked = true;
}

void SK_UIPurchasable::OnFrame() {
    // For display only: a click tests the balance itself.
    canPurchase = SK_API::GetCoins() >= price;
    if (ui::Button* own = button.Get()) own->SetInteractable(unlocked);
    if (lockImage) lockImage->SetActive(!unlocked);
    if (!priceText) return;
    if (unlocked)
        BuildOwnedLabel();
    else
        priceText->SetText(PriceLabel(price));
}

void SK_UIPurchasable::OnPointerClick(const ui::PointerEventData&) {
    if (!button) button = GetComponent<ui::Button>();
    if (!button) {
        engine::Log::Error("Button is not found on " + gameObject().name() + ". Disabling it.");
        SetEnabled(false);
        return;
    }
    if (unlocked) return; // the button applies the item
    const std::string item = gameObject().name();
    Send("CarAccessoryPurchaseAttempt", item);
    // A balance equal to the price is enough: 1000 coins buy an item at 1000 and leave 0.
    if (SK_API::GetCoins() < price) {
        Send("CarAccessoryPurchaseFailed", item);
        return;
    }
    unlocked = true;
    SK_API::ConsumeCoins(price);
    // The key has to be in the prefs before SaveNow, or the purchase would not be part of that
    // save.
    prefs::Prefs::SetInt(UnlockKey(), 1);
    SK_Prefs::SaveNow("the bought item " + item);
    PlayPurchaseSound(gameObject(), unlockAudioclip);
    Send("CarAccessoryPurchaseSuccess", item);
}

// Swaps the price label for a new label with the shaped owned text. The frame update calls this on
// every frame once the item is unlocked, so the flag lets only the first call build anything.
void SK_UIPurchasable::BuildOwnedLabel() {
    if (isRTLTextGenerated) return;
    isRTLTextGenerated = true;
    ui::Text& label = *priceText;
    engine::GameObject& labelObject = label.gameObject();
    labelObject.SetActive(false);
    engine::Transform* parent = labelObject.transform().parent();
    // Made beside the price label, so the copied local position, rotation and scale mean the same
    // there; a label without a parent puts it under this object.
    auto& owned = engine::GameObject::Create("RTL_Text", parent ? parent : &transform());
    owned.transform().SetLocalPosition(labelObject.transform().localPosition());
    owned.transform().SetLocalRotation(labelObject.transform().localRotation());
    owned.transform().SetLocalScale(labelObject.transform().localScale());
    auto& rect = owned.AddComponent<ui::RectTransform>();
    if (const auto* from = labelObject.GetComponent<ui::RectTransform>()) {
        rect.SetAnchoredPosition(from->anchoredPosition());
        rect.SetAnchorMin(from->anchorMin());
        rect.SetAnchorMax(from->anchorMax());
        rect.SetPivot(from->pivot());
        rect.SetSizeDelta(from->sizeDelta());
    }
    auto& text = owned.AddComponent<ui::Text>(text::Shape(kOwnedText));
    text.SetFont(label.font());
    text.SetFontSize(label.fontSize());
    text.SetColor(label.color());
    text.SetAlignment(label.alignment());
    // Keeps the new label from catching pointer events meant for the button.
    text.SetRaycastTarget(false);
}
