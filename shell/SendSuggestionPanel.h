/*
 * Plugs the suggestion form's type strings and its own memory into the shared feedback panel.
 */
#pragma once
#include "shell/FeedbackPanel.h"

namespace Orvanta {

// The suggestion form.
class SendSuggestionPanel final : public FeedbackPanel {
public:
    // Separate from the problem form's memory, so the two never mix.
    static inline FeedbackMemory memory;

protected:
    std::string_view ReportType() const override { return "suggestion"; }
    std::string_view EventType() const override { return "Suggestion"; }
    FeedbackMemory& Memory() const override { return memory; }
};

} // namespace Orvanta
