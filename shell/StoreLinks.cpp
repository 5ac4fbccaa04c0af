/*
 * Joins fixed hosts and paths with a percent-encoded identifier. The encoding keeps characters
 * such as "&" or "/" from adding parameters or path segments: "a&b" becomes "a%26b".
 */
#include "shell/StoreLinks.h"

#include "shell/SafeLinks.h"

namespace Orvanta {

std::string StoreLinks::AndroidAppPage(std::string_view id) {
    return std::string(kAndroidStoreHost) + "/store/apps/details?id=" + SafeLinks::PercentEncode(id);
}

std::string StoreLinks::IosAppPage(std::string_view id) {
    return std::string(kIosStoreHost) + "/app/" + SafeLinks::PercentEncode(id);
}

std::string StoreLinks::IosReviewPage(std::string_view appId) {
    // The scheme here is not https, so the host constant used carries none.
    return "itms-apps://" + std::string(kIosReviewHost) +
           "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + SafeLinks::PercentEncode(appId) +
           "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
}

std::string StoreLinks::MarketDetails(std::string_view id) {
    return "market://details?id=" + SafeLinks::PercentEncode(id);
}

} // namespace Orvanta
