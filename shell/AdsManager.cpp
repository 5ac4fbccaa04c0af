/*
 * Passes the game's ad requests to the shared advertising client. Start-up runs as a delayed
 * routine whose completion callback sets the flag and reports the event; the show and hide calls
 * go straight to the client, whatever the flag says.
 */
#include "shell/AdsManager.h"

#include "platform/engine/Log.h"
#include "shell/FirebaseManager.h"
#include "shell/SharedCanvas.h"

namespace Orvanta {
namespace {

services::AdsClient& Client() { return services::AdsClient::Default(); }

// No overlay canvas (a scene started on its own) counts as no dialog open.
bool PushImageDialogOpen() {
    SharedCanvas* canvas = SharedCanvas::Instance();
    return canvas && canvas->IsPushToImageOpened();
}

} // namespace

void AdsManager::OnStarted() { StartRoutine(StartUpRoutine()); }

engine::Routine AdsManager::StartUpRoutine() {
    co_await engine::WaitForSeconds(2.0f);
    // The callback can arrive after this object is gone, so it holds a Ref and tests it before
    // use.
    Client().Initialize([self = engine::Ref<AdsManager>(this)] {
        if (self) self->OnInitializationComplete();
    });
}

void AdsManager::OnInitializationComplete() {
    _isInitialized = true;
    const std::string product(services::AdsClient::kProductName);
    if (!FirebaseManager::Instance) {
        engine::Log::Error(product + " initialization failed: no FirebaseManager to report to");
        // Takes back the flag set above, so without a FirebaseManager this stays uninitialized
        // although the client has started.
        _isInitialized = false;
        return;
    }
    FirebaseManager::Instance->LogEvent(product, "Status", "Initialized");
}

void AdsManager::ShowBanner(services::AdPosition position) {
    if (PushImageDialogOpen()) {
        // A banner from an earlier call may still be up, so refusing the new one is not enough.
        Client().HideBanner();
        return;
    }
    Client().ShowBanner(position);
}

void AdsManager::HideBanner() { Client().HideBanner(); }

void AdsManager::ShowInterstitial() { Client().ShowInterstitial(); }

void AdsManager::ShowRewardedVideo(std::function<void(bool rewarded)> onComplete, std::string_view adRequester) {
    if (Client().IsRewardedVideoReady()) {
        // Wrapped because onComplete may be empty, and calling an empty std::function throws.
        Client().ShowRewardedVideo([onComplete = std::move(onComplete)](bool rewarded) {
            if (onComplete) onComplete(rewarded);
        });
        return;
    }
    if (FirebaseManager::Instance) FirebaseManager::Instance->LogEvent("RewardedAd", "RequestSource", adRequester);
}

bool AdsManager::IsRewardedAdAvailable() { return Client().IsRewardedVideoReady(); }

void AdsManager::DisableAds() { Client().HideBanner(); }

} // namespace Orvanta
