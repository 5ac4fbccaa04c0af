/*
 * Runs a feedback form from typed text to the service's answer. The first start reads the memory
 * figures into the record behind Memory(), the frame callback keeps the send button in step with
 * the text and the sending state, and a routine builds the report, posts it and waits for the
 * outcome.
 */
#include "shell/FeedbackPanel.h"

#include "platform/app/MemoryInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/web/WebClient.h"
#include "shell/FeedbackReport.h"
#include "shell/FirebaseManager.h"
#include "shell/MakerHosts.h"
#include "shell/SharedCanvas.h"
#include "shell/WebServiceClient.h"

namespace Orvanta {
namespace {

// Bounds the reply, whose content is not used here: only success or the error text matters.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

} // namespace

void FeedbackPanel::OnStarted() {
    FeedbackMemory& memory = Memory();
    if (memory.read) return;
    // Set before the reading is tried, so a failure is not tried again by later panels sharing
    // this record.
    memory.read = true;
    // A failed reading leaves the figures at 0 ("0 GB").
    if (auto reading = device::MemoryInfo::Read()) {
        memory.TotalMemorySize = reading->totalGb;
        memory.UsedMemorySize = reading->usedGb;
    }
}

void FeedbackPanel::OnFrame() {
    if (!submtButton) return;
    const bool hasText = m_TextField && !FeedbackReport::Trim(m_TextField->text()).empty();
    submtButton->SetInteractable(hasText && !_sending);
}

void FeedbackPanel::OnDisabled() {
    // Hiding the form ends a report in flight (its routine stops with the object); the text stays.
    _sending = false;
}

void FeedbackPanel::SendFeedback() {
    // Repeats the button's conditions, because the button is only brought up to date once a frame.
    if (_sending || !m_TextField || FeedbackReport::Trim(m_TextField->text()).empty()) return;
    StartRoutine(RequestSendFeedback());
}

engine::Routine FeedbackPanel::RequestSendFeedback() {
    const FeedbackMemory& memory = Memory();
    // The report takes the text before the wait, so edits made while it is out are not part of it.
    const FeedbackReport report = FeedbackReport::ForThisDevice(ReportType(), m_TextField ? m_TextField->text() : "",
                                                                 memory.TotalMemorySize, memory.UsedMemorySize);
    web::Request request = web::Request::Post(MakerHosts::FeedbackHost() + std::string(kFeedbackPath), json::Write(report));
    request.SetHeader("Content-Type", "application/json");
    request.maxResponseBytes = kMaxAnswerBytes;
    _sending = true;
    ScopedOperation op(web::WebClient::Default().Send(std::move(request)));
    co_await engine::WaitFor(op->AsAsync());
    // Cleared before the outcome is looked at, so the button becomes usable again after a failure
    // too.
    _sending = false;

    if (!op->Succeeded()) {
        engine::Log::Error("Feedback not sent: " + op->Error());
        TellNotSent();
        co_return;
    }
    if (m_TextField) m_TextField->SetText("");
    if (FirebaseManager::Instance) FirebaseManager::Instance->LogEvent("Feedback", "Type", EventType());
    gameObject().SetActive(false);  // last: this ends the routine
}

void FeedbackPanel::TellNotSent() {
    SharedCanvas* canvas = SharedCanvas::Instance();
    // Without a canvas the log entry is the only trace of the failure.
    if (!canvas) return;
    canvas->ShowMessageDialog("لم يتم الإرسال", "تعذر إرسال رسالتك. نصك محفوظ، حاول مرة أخرى لاحقاً.",
                              [](engine::GameObject&) {}, nullptr, "حسناً", "");
}

} // namespace Orvanta
