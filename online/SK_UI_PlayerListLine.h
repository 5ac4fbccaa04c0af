#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <string>

namespace engine {
class GameObject;
}
namespace ui {
class Text;
}

// One player of the joined room: name, ready state, and the master's kick button for others.
class SK_UI_PlayerListLine final : public engine::Script {
public:
    engine::Ref<ui::Text> PlayerNameText, PlayerReadyText;
    engine::Ref<engine::GameObject> kickButton;

    // `actorNumber` tells the player apart (nicknames may repeat).
    void Register(const std::string& nickName, int actorNumber, bool showKick);
    void SetPlayerReady(bool ready);
    void KickPlayer();
    bool isPlayerReady() const { return _isPlayerReady; }
    int actorNumber() const { return _actorNumber; }
    const std::string& playerName() const { return _playerName; }

protected:
    void OnEnabled() override;

private:
    std::string _playerName;
    int _actorNumber = -1;
    bool _isPlayerReady = false;
};
