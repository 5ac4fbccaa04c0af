#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/Text.h"

namespace Orvanta {

// The nickname above another player's on-foot character: the owner's nickname (cut to
// kMaxNameBytes), kept upright at `offset` above the character and turned the way the main camera
// looks. The local player's own tag stays hidden. The gameplay manager hides the text while the
// character sits in a car. Main thread only.
class PlayerNameTag final : public engine::Script {
public:
    static constexpr std::size_t kMaxNameBytes = 64;

    engine::Ref<ui::Text> nameText;
    engine::Ref<engine::Transform> nameTagTransform;
    engine::Vector3 offset{0.0f, 2.0f, 0.0f};
    engine::Vector3 defLocation;

    void ShowOrHideText(bool show);

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    bool IsLocal() const;
};

} // namespace Orvanta
