#include "core/RewardedAdPanel.h"

#include "core/SK_API.h"
#include "platform/engine/GameObject.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"

namespace Orvanta {
namespace {

void LogSource(std::string_view name) {
    if (FirebaseManager* analytics = FirebaseManager::Instance.Get()) analytics->LogEvent(name, "Source", "MainMenu");
}

} // namespace

void RewardedAdPanel::WatchAd() {
    LogSource("AddCreditsAttempt");
    // The coins are the player's even when the panel is gone by the time the ad ends.
    AdsManager::Instance().ShowRewardedVideo(
        [panel = engine::Ref<RewardedAdPanel>(this)](bool watched) {
            if (!watched) {
                LogSource("AddCreditsSkipped");
                return;
            }
            SK_API::AddCoins(kRewardCoins);
            if (RewardedAdPanel* live = panel.Get()) live->gameObject().SetActive(false);
            LogSource("AddCreditsSuccess");
        },
        "RewardedAd_AddCredits_Failed");
}

} // namespace Orvanta
