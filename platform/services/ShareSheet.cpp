/*
 * Records share requests and answers each through the main-thread queue with the scripted result.
 * Both Share overloads end in the longer one, which journals, stores and posts in that order.
 */
#include "platform/services/ShareSheet.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/services/Journal.h"

namespace services {

ShareSheet& ShareSheet::Default() {
    static ShareSheet sheet;
    return sheet;
}

void ShareSheet::Share(std::string subject, std::string text, std::string url, Callback onResult) {
    // Copied before the moves below, so the journal shows the same text and url as the request.
    std::string journalText = text, journalUrl = url;
    Share(std::move(subject), std::move(text), std::move(url), std::move(onResult), std::move(journalText), std::move(journalUrl));
}

void ShareSheet::Share(std::string subject, std::string text, std::string url, Callback onResult, std::string journalText,
                       std::string journalUrl) {
    Journal::Record("share", {{"subject", subject}, {"text", journalText}, {"url", journalUrl}});
    _requests.push_back({std::move(subject), std::move(text), std::move(url)});
    // Result and target are captured by value, so a later ScriptResult or Reset does not alter an
    // answer already queued.
    engine::MainThreadQueue::Post([onResult = std::move(onResult), result = _result, target = _target] {
        if (onResult) onResult(result, target);
    });
}

void ShareSheet::ScriptResult(std::string resultName, std::string targetName) {
    _result = std::move(resultName);
    _target = std::move(targetName);
}

void ShareSheet::Reset() {
    _requests.clear();
    // Must match the initial values of the members in the class.
    _result = "Completed";
    _target = "StandIn";
}

} // namespace services
