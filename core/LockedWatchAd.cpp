/*
 * Keeps a map button unclickable until its saved flag is set, then hides the overlay. The name of
 * the overlay's parent is read once at start and serves as the preference key and as the map's
 * name in analytics. A click on the ad button runs a chain of callbacks: the attempt is logged,
 * the video is shown, and a full watch sets the flag and opens the map.
 */
#include "core/LockedWatchAd.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"
#include "shell/UserPrefsManager.h"

namespace Orvanta {
namespace {

void LogMap(std::string_view name, const std::string& map) {
    if (FirebaseManager* analytics = FirebaseManager::Instance.Get()) analytics->LogEvent(name, "MapName", map);
}

} // namespace

ui::Button* LockedWatchAd::MapButton() const { return gameObject().GetComponentInParent<ui::Button>(); }

std::string LockedWatchAd::MapName() const {
    const engine::Transform* parent = transform().parent();
    return parent ? parent->gameObject().name() : std::string();
}

void LockedWatchAd::OnStarted() {
    ui::Button* map = MapButton();
    if (!map) {
        gameObject().SetActive(false);
        return;
    }
    const std::string name = MapName();
    // Locked before anything else is tested, so a missing ad button leaves the map shut.
    map->SetInteractable(false);
    if (UserPrefsManager::GetBool(name)) {
        gameObject().SetActive(false);
        map->SetInteractable(true);
        return;
    }
    if (!_watchAdButton) return;
    _watchAdButton->onClick.AddListener([self = engine::Ref<LockedWatchAd>(this), name] {
        LogMap("UnlockMapAttempt", name);
        AdsManager::Instance().ShowRewardedVideo(
            [self, name](bool watched) {
                if (!watched) {
                    LogMap("UnlockMapSkipped", name);
                    return;
                }
                // Saved before the Ref is checked: if the overlay is gone by the time the ad ends,
                // the map is still unlocked and the next start takes the early exit above.
                UserPrefsManager::SetBool(name, true);
                if (LockedWatchAd* live = self.Get()) {
                    if (ui::Button* button = live->MapButton()) button->SetInteractable(true);
                    live->gameObject().SetActive(false);
                }
                LogMap("UnlockMapSuccess", name);
            },
            "RewardedAd_MapUnlock_Failed_" + name);
    });
}

} // namespace Orvanta
