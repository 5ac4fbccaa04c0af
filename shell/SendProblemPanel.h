/*
 * Plugs the problem form's type strings and its own memory into the shared feedback panel.
 */
#pragma once
#include "shell/FeedbackPanel.h"

namespace Orvanta {

// The problem report form.
class SendProblemPanel final : public FeedbackPanel {
public:
    // Static, so it outlives a single panel.
    static inline FeedbackMemory memory;

protected:
    std::string_view ReportType() const override { return "problem"; }
    std::string_view EventType() const override { return "Problem"; }
    FeedbackMemory& Memory() const override { return memory; }
};

} // namespace Orvanta
