#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

#include <string>

class SK_PlayerManager;
namespace net {
class NetworkView;
}

// The floating name over another player's car or on-foot character: half a second after it starts
// it shows the nickname its scorer carries and keeps it up to date, at a fixed height above the
// object however the object tilts, facing the screen. Nobody sees a name over their own car or
// character. Names come from peers: the label shows them as plain text, cut to kMaxNameCharacters.
class SK_NicknameText3D final : public engine::Script {
public:
    static constexpr float kFirstNameSeconds = 0.5f;
    static constexpr std::size_t kMaxNameCharacters = 32;

    engine::Ref<ui::Text> text; // the label on this object or below; made when there is none
    float alpha = 0.75f;
    bool isCharacter = false;
    engine::Ref<SK_PlayerManager> CharacterPlayerManager; // the character's own car scorer

    void Clean();
    void SetNick(const std::string& newNickName);
    void ShowOrHideText(bool show);
    // The scorer of the first car (inactive ones included) that this client owns, or null.
    static SK_PlayerManager* GetPlayerManager();

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Routine TakeNickname();
    SK_PlayerManager* Source() const;
    bool IsOwnedHere(const SK_PlayerManager& scorer) const;
    static engine::Quaternion FacingScreen(engine::Vector3 cameraForward);

    engine::Ref<SK_PlayerManager> playerManager;
    mutable engine::Ref<const SK_PlayerManager> _viewOf;      // the scorer _sourceView was looked up on
    mutable engine::Ref<const net::NetworkView> _sourceView;
    engine::Ref<render::Camera> _camera; // the main camera, looked up again only once it is not
    std::string _shownName;              // the nickname the label was last set from
    engine::Vector3 defLocation;
    bool _following = false; // the first half second is over
};
