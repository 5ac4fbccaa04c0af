#pragma once
#include <string>

class SK_PlayerManager;
class SK_UI_NetworkPlayerLine;
namespace ui {
class Text;
}

namespace online {

// What both score lines show of their player.
class NetworkPlayerLines {
public:
    static constexpr std::size_t kMaxNameBytes = 64;
    // The nickname of the player who owns the car, cut to kMaxNameBytes; empty when unknown.
    static std::string OwnerNickname(const SK_PlayerManager& player);
    // Moves the line to its player's place in the gameplay manager's order and shows place + 1 (0 when
    // the player is not in the order, and the line then keeps its position).
    static void Place(SK_UI_NetworkPlayerLine& line, const SK_PlayerManager& player, ui::Text* placeText);
    // Points with no decimals, halves away from zero.
    static std::string Points(float points);
};

} // namespace online
