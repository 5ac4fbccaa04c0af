#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkScript.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <string>

namespace Orvanta {

// The toast that tells the room's players who joined and who left: the text slides up from
// `startOffset` while fading in, stays, then slides on to `endOffset` while fading out (2.2 s with the
// defaults). A new toast cuts a running one, whichever display runs it. Outside a room the room details
// button and pop-up are hidden. Main thread only.
class RoomMessageDisplay final : public net::NetworkScript {
public:
    static constexpr std::size_t kMaxNameBytes = 64;

    engine::Ref<ui::Text> messageText;
    float moveDuration = 0.5f;
    float stayDuration = 1.2f;
    engine::Vector3 startOffset{0.0f, -200.0f, 0.0f};
    engine::Vector3 endOffset{0.0f, 100.0f, 0.0f};
    engine::Ref<engine::GameObject> roomDetailsButton, roomDetailsPopUp;
    static inline tween::Tween currentTween;

    void ShowMessage(const std::string& message);

    void OnPlayerJoined(const net::Player& player) override;
    void OnPlayerLeft(const net::Player& player) override;

protected:
    void OnStarted() override;
    void OnFrame() override;
};

} // namespace Orvanta
