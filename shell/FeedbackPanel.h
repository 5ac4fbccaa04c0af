#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Orvanta {

// The device memory figures a report panel class reads once, at its first start.
struct FeedbackMemory {
    bool read = false;
    std::int64_t UsedMemorySize = 0;
    std::int64_t TotalMemorySize = 0;
    std::int64_t FreeMemorySize() const { return TotalMemorySize - UsedMemorySize; }
};

// A report form that posts the typed text with a description of the device to the maker's feedback
// service. Send is usable while the trimmed text is not blank and no report is out. Only a report the
// service took (status below 400) clears and closes the form and counts in analytics; when it does not
// go through, the text stays, the form stays open and the player is told.
class FeedbackPanel : public engine::Script {
public:
    static constexpr std::string_view kFeedbackPath = "/v2/api/save_feedback_json";

    // ---- scene data
    engine::Ref<ui::Button> submtButton;
    engine::Ref<ui::InputField> m_TextField;

    // Bound to the send button.
    void SendFeedback();
    bool IsSending() const { return _sending; }

protected:
    // "problem" or "suggestion" in the report, "Problem" or "Suggestion" in analytics.
    virtual std::string_view ReportType() const = 0;
    virtual std::string_view EventType() const = 0;
    // The figures of the panel's own class.
    virtual FeedbackMemory& Memory() const = 0;

    void OnStarted() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    engine::Routine RequestSendFeedback();
    void TellNotSent();

    bool _sending = false;
};

} // namespace Orvanta
