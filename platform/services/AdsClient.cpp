/*
 * Answers advertising requests from scripted values and notes them in the journal, with counters
 * and banner fields for later inspection. Completions are posted to the main-thread queue instead
 * of being called directly, so the requesting code returns before its callback runs. The script
 * has to be set before the request, because outcomes are read when the request is made.
 */
#include "platform/services/AdsClient.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/services/Journal.h"

#include <string>

namespace services {

std::string_view ToString(AdPosition position) {
    switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "Top";
}

AdsClient& AdsClient::Default() {
    static AdsClient client;
    return client;
}

// Callbacks already posted are not touched and keep the outcome they were posted with.
void AdsClient::Reset() {
    _initializeCompletes = true;
    _rewardedReady = true;
    _rewardedOutcome = RewardedOutcome::Watched;
    _bannerVisible = false;
    _bannerPosition = AdPosition::Top;
    _initializeCalls = _bannerShows = _bannerHides = _interstitials = _rewardedShown = 0;
}

void AdsClient::Initialize(std::function<void()> onComplete) {
    ++_initializeCalls;
    Journal::Record("ad_request", {{"ad", "client"}, {"action", "initialize"}});
    // The request is already counted and journalled by now; only the callback is dropped.
    if (!_initializeCompletes) return;
    engine::MainThreadQueue::Post([onComplete = std::move(onComplete)] {
        // Calling an empty std::function throws, so a caller may pass none.
        if (onComplete) onComplete();
    });
}

void AdsClient::ShowBanner(AdPosition position) {
    ++_bannerShows;
    _bannerVisible = true;
    _bannerPosition = position;
    Journal::Record("ad_request", {{"ad", "banner"}, {"action", "show"}, {"position", std::string(ToString(position))}});
}

void AdsClient::HideBanner() {
    ++_bannerHides;
    _bannerVisible = false;
    Journal::Record("ad_request", {{"ad", "banner"}, {"action", "hide"}});
}

void AdsClient::ShowInterstitial() {
    ++_interstitials;
    Journal::Record("ad_request", {{"ad", "interstitial"}, {"action", "show"}});
}

bool AdsClient::IsRewardedVideoReady() {
    Journal::Record("ad_request", {{"ad", "rewarded"}, {"action", "is_ready"}, {"ready", _rewardedReady}});
    return _rewardedReady;
}

void AdsClient::ShowRewardedVideo(std::function<void(bool rewarded)> onComplete) {
    ++_rewardedShown;
    Journal::Record("ad_request", {{"ad", "rewarded"}, {"action", "show"}});
    if (_rewardedOutcome == RewardedOutcome::Never) return;
    // Skipped still reports back, with false. The value is captured by copy, so changing the
    // script before the callback runs does not alter it.
    bool rewarded = _rewardedOutcome == RewardedOutcome::Watched;
    engine::MainThreadQueue::Post([onComplete = std::move(onComplete), rewarded] {
        if (onComplete) onComplete(rewarded);
    });
}

} // namespace services
