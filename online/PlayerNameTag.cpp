/*
 * Writes the owner's nickname once at start, then places the text anew each frame so that it does
 * not turn with the character.
 */
#include "online/PlayerNameTag.h"

#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/net/Player.h"
#include "platform/net/ValueCodec.h"
#include "platform/render/Camera.h"

namespace Orvanta {

// An object without a network view counts as local, so its tag is hidden too.
bool PlayerNameTag::IsLocal() const {
    const auto* view = GetComponent<net::NetworkView>();
    return view == nullptr || view->IsMine();
}

void PlayerNameTag::ShowOrHideText(bool show) {
    if (ui::Text* text = nameText.Get()) text->gameObject().SetActive(show);
}

void PlayerNameTag::OnStarted() {
    const auto* view = GetComponent<net::NetworkView>();
    if (const net::Player* owner = view ? view->Owner() : nullptr; owner && nameText) {
        // The cut counts bytes and can split a multi-byte character, so ToValidUtf8 has to come
        // after it.
        std::string name = owner->nickName.substr(0, kMaxNameBytes);
        nameText->SetText(net::ValueCodec::ToValidUtf8(name));
    }
    if (IsLocal() && nameTagTransform) nameTagTransform->gameObject().SetActive(false);
    defLocation.y = offset.y;
}

void PlayerNameTag::OnFrame() {
    ui::Text* text = nameText.Get();
    if (!text || IsLocal()) return;
    engine::Transform& t = text->transform();
    // Back to the parent's origin first, or the lift below would add up frame by frame.
    t.SetLocalPosition({});
    t.SetLocalRotation(engine::Quaternion::identity());
    t.SetPosition(t.position() + engine::Vector3::up() * defLocation.y);
    if (const render::Camera* camera = render::Camera::main())
        t.SetRotation(engine::Quaternion::LookRotation(camera->transform().forward()));
}

} // namespace Orvanta
