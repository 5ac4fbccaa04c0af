#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <string>

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Text;
}

// One room of the lobby's list: name, map, game type, players, a lock when private, and a join button
// usable while the room has a free place.
class SK_UI_RoomListLine final : public engine::Script {
public:
    engine::Ref<ui::Text> RoomNameText, MapText, GameTypeText, PlayersText;
    engine::Ref<engine::GameObject> lockIcon;
    engine::Ref<ui::Button> JoinRoomButton;

    // Only the first call counts.
    void Initialize(const std::string& name, const std::string& map, const std::string& gameType, int players,
                    int maxPlayers, bool isPrivate);
    void OnJoinClicked();
    const std::string& roomName() const { return _roomName; }
    bool isPrivate() const { return _isPrivate; }

protected:
    void OnFrame() override;

private:
    bool _initialized = false;
    bool _isPrivate = false;
    std::string _roomName;
};
