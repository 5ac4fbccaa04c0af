/*
 * Shows room joins and leaves as toasts on a single text. The room callbacks and the key handler
 * all end in ShowMessage, which stops the running sequence, puts the text back to its start and
 * plays a new one. The sequence handle is static and so shared by all displays.
 */
#include "online/RoomMessageDisplay.h"

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/net/Network.h"
#include "platform/net/ValueCodec.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"

namespace Orvanta {
namespace {

// Cut first, then made valid, because a cut by bytes can end inside a multi-byte character.
std::string Nick(const net::Player& player) {
    return net::ValueCodec::ToValidUtf8(player.nickName.substr(0, RoomMessageDisplay::kMaxNameBytes));
}

} // namespace

void RoomMessageDisplay::OnStarted() {
    if (!messageText) engine::Log::Error("MessageText not assigned!");
    else messageText->gameObject().SetActive(false);
    if (!net::Network::Client().InRoom()) {
        if (roomDetailsButton) roomDetailsButton->SetActive(false);
        if (roomDetailsPopUp) roomDetailsPopUp->SetActive(false);
    }
}

void RoomMessageDisplay::OnFrame() {
    if (input::Input::GetKeyDown(input::KeyCode::M)) ShowMessage("انضم Rasha للغرفة");
    if (input::Input::GetKeyDown(input::KeyCode::N)) ShowMessage("انضم Fahad للغرفة");
    if (input::Input::GetKeyDown(input::KeyCode::L)) ShowMessage("غادر Rasha الغرفة");
}

void RoomMessageDisplay::OnPlayerJoined(const net::Player& player) {
    if (player.isLocal) return;
    ShowMessage("انضم " + Nick(player) + " للغرفة");
}

void RoomMessageDisplay::OnPlayerLeft(const net::Player& player) {
    if (player.isLocal) return;
    ShowMessage("غادر " + Nick(player) + " الغرفة");
}

void RoomMessageDisplay::ShowMessage(const std::string& message) {
    ui::Text* text = messageText.Get();
    if (!text) return;
    // The old sequence has to stop before the reset below, or two sequences would move and fade
    // the same text.
    if (currentTween.IsActive()) currentTween.Kill(false);
    auto* rect = text->GetComponent<ui::RectTransform>();
    if (!rect) rect = &text->gameObject().AddComponent<ui::RectTransform>();
    rect->SetAnchoredPosition({startOffset.x, startOffset.y});
    text->SetText(message);
    text->SetAlpha(0.0f);
    text->gameObject().SetActive(true);

    // The completion callback holds a Ref, so it does nothing if the object is gone by then.
    engine::Ref<engine::GameObject> object(&text->gameObject());
    tween::Sequence sequence;
    // Each Join runs beside the Append before it. With the defaults the text rises from y -200 to
    // 0 in 0.5 s, holds until 1.7 s and moves on to y 100 until 2.2 s.
    sequence.Append(tween::UiTweens::Fade(*text, 1.0f, moveDuration))
        .Join(tween::UiTweens::AnchorPos(*rect, {0.0f, 0.0f}, moveDuration).SetEase(tween::Ease::OutQuad))
        .AppendInterval(stayDuration)
        .Append(tween::UiTweens::Fade(*text, 0.0f, moveDuration))
        .Join(tween::UiTweens::AnchorPos(*rect, {endOffset.x, endOffset.y}, moveDuration).SetEase(tween::Ease::InQuad));
    sequence.OnComplete([object] {
        if (object) object->SetActive(false);
    });
    currentTween = sequence;
}

} // namespace Orvanta
