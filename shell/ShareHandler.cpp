/*
 * Wraps a fixed epithet in an Arabic invitation and hands it, with the subject and the share
 * page's address, to the system share sheet; the outcome is only logged.
 */
#include "shell/ShareHandler.h"

#include "platform/engine/Log.h"
#include "platform/services/ShareSheet.h"
#include "shell/WebServiceClient.h"

namespace Orvanta {
namespace {

constexpr std::string_view kEpithet = "بطل Dunesprint";

} // namespace

std::string ShareHandler::ShareText() {
    return "يلا يا " + std::string(kEpithet) + " لا تفوتك المتعة! حمل لعبة الحين وورّينا مهاراتك في التفحيط!";
}

void ShareHandler::Share() {
    // The callback captures nothing, so it does not depend on this handler still existing when the
    // sheet reports back.
    services::ShareSheet::Default().Share(std::string(kSubject), ShareText(), WebServiceClient::SharePageUrl(),
                                          [](const std::string& result, const std::string& target) {
                                              engine::Log::Info("Share result: " + result + ", selected app: " + target);
                                          });
}

} // namespace Orvanta
