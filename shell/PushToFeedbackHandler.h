#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace Orvanta {

// Holds the feedback form that push messages and the main menu open.
class PushToFeedbackHandler final : public engine::Script {
public:
    // The newest handler; null once it is gone.
    static PushToFeedbackHandler* Instance() { return _instance.Get(); }

    // ---- scene data
    engine::Ref<engine::GameObject> FeedbackForm;

    void OpenFeedbackForm();

protected:
    void OnCreated() override { _instance = this; }

private:
    static inline engine::Ref<PushToFeedbackHandler> _instance;
};

} // namespace Orvanta
