#pragma once
#include "platform/engine/Script.h"

namespace Orvanta {

// A panel of the coin store that grants coins for a rewarded ad watched to the end.
class RewardedAdPanel final : public engine::Script {
public:
    static constexpr int kRewardCoins = 1000;

    // Bound to the panel's button.
    void WatchAd();
};

} // namespace Orvanta
