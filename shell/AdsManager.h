#pragma once
#include "platform/engine/Routine.h"
#include "platform/services/AdsClient.h"
#include "shell/Singleton.h"

#include <functional>
#include <string>
#include <string_view>

namespace Orvanta {

// The only way the game shows advertisements: a banner, interstitials and rewarded videos through the
// advertising client, which it starts two seconds after it starts. Reach it through AdsManager::Instance().
class AdsManager final : public Singleton<AdsManager> {
public:
    static constexpr std::string_view kClassName = "AdsManager";

    // True once the advertising client has reported its start-up complete.
    bool IsInitialized() const { return _isInitialized; }
    void SetIsInitialized(bool initialized) { _isInitialized = initialized; }

    // Hides the banner instead while the push-image dialog is open.
    void ShowBanner(services::AdPosition position);
    void HideBanner();
    void ShowInterstitial();
    // With a video ready: shows it and hands the client's flag (watched to the end) to onComplete, when
    // given. Without one: sends the "RewardedAd" event naming the requester and never calls onComplete.
    // The callback comes in a later frame: capture engine::Ref handles, not raw pointers.
    void ShowRewardedVideo(std::function<void(bool rewarded)> onComplete, std::string_view adRequester);
    bool IsRewardedAdAvailable();
    void DisableAds();

protected:
    void OnStarted() override;

private:
    engine::Routine StartUpRoutine();
    void OnInitializationComplete();

    bool _isInitialized = false;
};

} // namespace Orvanta
