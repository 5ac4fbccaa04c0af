/*
 * Supplies the name, place and points that a score line shows for a car. The name comes from the
 * owner of the car's network view, the place from the gameplay manager's order.
 */
#include "online/NetworkPlayerLines.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_Numbers.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UI_NetworkPlayerLine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ValueCodec.h"
#include "platform/ui/Text.h"

namespace online {

std::string NetworkPlayerLines::OwnerNickname(const SK_PlayerManager& player) {
    const auto* view = player.GetComponent<net::NetworkView>();
    const net::Player* owner = view ? view->Owner() : nullptr;
    if (!owner) return {};
    // The cut counts bytes and can split a multi-byte character, so the UTF-8 repair has to come
    // after it.
    return net::ValueCodec::ToValidUtf8(owner->nickName.substr(0, kMaxNameBytes));
}

void NetworkPlayerLines::Place(SK_UI_NetworkPlayerLine& line, const SK_PlayerManager& player, ui::Text* placeText) {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager) return;
    int place = -1;
    const auto& order = manager->allNetworkPlayersInOrder;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].Get() == &player) place = static_cast<int>(i);
    // The place doubles as the sibling index, so the first player's line becomes its parent's
    // first child.
    if (place >= 0) line.transform().SetSiblingIndex(place);
    if (placeText) placeText->SetText(std::to_string(place + 1));
}

std::string NetworkPlayerLines::Points(float points) { return SK_Numbers::F0(points); }

} // namespace online
