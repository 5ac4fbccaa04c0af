/*
 * Connects the welcome screen to two web service routines, sign-in and name change, both started
 * without waiting for their outcome.
 */
#include "shell/AuthenticateAPI.h"

#include "platform/app/SystemInfo.h"
#include "platform/engine/Random.h"
#include "platform/text/Utf.h"
#include "shell/StringUtility.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"

#include <string>

namespace Orvanta {

void AuthenticateAPI::OnEnabled() {
    if (!StringUtility::IsNullOrEmpty(UserPrefsManager::GetString(UserPrefsManager::AUTH_TOKEN))) return;
    StartRoutine(WebServiceClient::Authenticate(device::SystemInfo::deviceUniqueIdentifier().value_or("")));
}

void AuthenticateAPI::ChangeName() {
    std::string name = nameInputField ? nameInputField->text() : std::string();
    if (StringUtility::IsNullOrEmpty(name)) name = "PLAYER_" + std::to_string(engine::Random::Range(0, 99999));
    // Checked after the fallback, which always passes: even "PLAYER_0" has 8 units.
    if (text::Utf16Length(name) < 4) return;
    // The function may be unset, or set and return null; both cases fall back to this component.
    engine::Script* host = nameChangeHost ? nameChangeHost() : nullptr;
    (host ? *host : static_cast<engine::Script&>(*this)).StartRoutine(WebServiceClient::ChangeName(std::move(name)));
}

} // namespace Orvanta
