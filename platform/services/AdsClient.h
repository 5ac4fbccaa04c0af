#pragma once
#include <functional>
#include <string_view>

namespace services {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
std::string_view ToString(AdPosition position);

// How a rewarded video that is shown ends.
enum class RewardedOutcome {
    Watched,  // to the end: the reward is due
    Skipped,  // closed early
    Never,    // the client never reports back
};

// Stand-in for the mobile advertising client: no ads are shown here. It keeps the banner state, counts
// what was asked, answers readiness and outcomes as scripted, and reports completions on the main thread
// in the next frame, as the real client's callbacks arrive later. Every call is journalled.
class AdsClient {
public:
    static constexpr std::string_view kProductName = "AdNetwork";

    AdsClient() = default;
    AdsClient(const AdsClient&) = delete;
    AdsClient& operator=(const AdsClient&) = delete;

    static AdsClient& Default();

    // ---- scripting
    void SetInitializeCompletes(bool completes) { _initializeCompletes = completes; }
    void SetRewardedReady(bool ready) { _rewardedReady = ready; }
    void SetRewardedOutcome(RewardedOutcome outcome) { _rewardedOutcome = outcome; }
    // Defaults: initialises, a rewarded video is ready and is watched to the end; nothing recorded.
    void Reset();

    // ---- the client
    void Initialize(std::function<void()> onComplete);
    void ShowBanner(AdPosition position);
    void HideBanner();
    void ShowInterstitial();
    bool IsRewardedVideoReady();
    void ShowRewardedVideo(std::function<void(bool rewarded)> onComplete);

    // ---- what was asked
    bool bannerVisible() const { return _bannerVisible; }
    AdPosition bannerPosition() const { return _bannerPosition; }
    int initializeCalls() const { return _initializeCalls; }
    int bannerShows() const { return _bannerShows; }
    int bannerHides() const { return _bannerHides; }
    int interstitialsShown() const { return _interstitials; }
    int rewardedShown() const { return _rewardedShown; }

private:
    bool _initializeCompletes = true;
    bool _rewardedReady = true;
    RewardedOutcome _rewardedOutcome = RewardedOutcome::Watched;

    bool _bannerVisible = false;
    AdPosition _bannerPosition = AdPosition::Top;
    int _initializeCalls = 0;
    int _bannerShows = 0;
    int _bannerHides = 0;
    int _interstitials = 0;
    int _rewardedShown = 0;
};

} // namespace services
