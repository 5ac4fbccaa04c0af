#pragma once
#include "core/SK_UIAnimator.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"

#include <string_view>

// The game's one-line message banner. The first banner to start registers itself and is kept across
// scene loads; banners placed in later scenes remove themselves when they start. Every message stays
// up for its full 2 seconds: a newer message takes over the label and an older message's timer no
// longer clears it. Main thread only.
class SK_UIInformer final : public engine::Script {
public:
    // The registered banner; tests false until the first banner has started.
    static inline engine::Ref<SK_UIInformer> Instance;

    static constexpr float kMessageSeconds = 2.0f; // scaled time

    // ---- scene data
    engine::Ref<ui::Text> infoText;      // the label on this object when not set
    engine::Ref<SK_UIAnimator> animator; // gets the trigger "Info"

    // Shows a message (plain text; Arabic is shaped for the label) and clears it 2 seconds later.
    void Info(std::string_view info);

protected:
    void OnCreated() override;
    void OnStarted() override;

private:
    engine::Routine ClearAfterDelay(unsigned message);
    unsigned _messagesShown = 0; // the latest message's number
};
