/*
 * Each frame copies the owner's nickname and projects the car's position plus `offset` onto the
 * screen, then fades the canvas group by the depth that projection returns.
 */
#include "online/SK_PlayerNameTag.h"

#include "core/SK_PlayerManager.h"
#include "online/NetworkPlayerLines.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Screen.h"

#include <algorithm>

void SK_PlayerNameTag::Initialize(SK_PlayerManager& car) { player = &car; }

float SK_PlayerNameTag::AlphaAtDepth(float depthMetres) {
    // At 45 m this is 5 - 5 * 0.9 = 0.5. Past 50 m the ratio stays at 1, so the alpha stops at 0.
    return 5.0f - 5.0f * std::clamp(depthMetres / kFadedMetres, 0.0f, 1.0f);
}

void SK_PlayerNameTag::OnAfterFrame() {
    const SK_PlayerManager* car = player.Get();
    if (!car) return;
    if (playerName) playerName->SetText(online::NetworkPlayerLines::OwnerNickname(*car));
    const render::Camera* camera = render::Camera::main(_mainCamera);
    if (!camera) {
        // Nothing to draw it for.
        transform().SetPosition(kOffScreen);
        return;
    }
    const engine::Vector3 p = camera->WorldToScreenPoint(car->transform().position() + offset, ui::Screen::width(),
                                                         ui::Screen::height());
    transform().SetPosition(p.z > 0.0f ? engine::Vector3{p.x, p.y, p.z} : kOffScreen);
    if (cGroup) cGroup->SetAlpha(AlphaAtDepth(p.z));
}
