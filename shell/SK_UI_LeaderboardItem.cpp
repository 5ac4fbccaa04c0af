/*
 * Fills one leaderboard row, skipping parts that are not assigned; the place is widened before 1
 * is added, so the largest int cannot overflow.
 */
#include "shell/SK_UI_LeaderboardItem.h"

#include <string>

void SK_UI_LeaderboardItem::Set(int place, const std::string& name, int points, bool isMine) {
    if (nameText) nameText->SetText(name);
    if (pointsText) pointsText->SetText(std::to_string(points));
    if (placeText) placeText->SetText(std::to_string(static_cast<long long>(place) + 1));
    if (youIndication) youIndication->SetActive(isMine);
}
