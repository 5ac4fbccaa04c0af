#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// Links into the two app stores, built here from an identifier (escaped).
class StoreLinks {
public:
    StoreLinks() = delete;

    static constexpr std::string_view kAndroidStoreHost = "https://store.android.example";
    static constexpr std::string_view kIosStoreHost = "https://store.ios.example";
    static constexpr std::string_view kIosReviewHost = "store.ios.example";
    // The game's identifier in the iOS store.
    static constexpr std::string_view kIosAppId = "1600000000";

    // "<android store>/store/apps/details?id=<id>"
    static std::string AndroidAppPage(std::string_view id);
    // "<ios store>/app/<id>"
    static std::string IosAppPage(std::string_view id);
    // The iOS store's review page of an app, opened with "itms-apps".
    static std::string IosReviewPage(std::string_view appId);
    // "market://details?id=<id>": the Android store app's own link.
    static std::string MarketDetails(std::string_view id);
};

} // namespace Orvanta
