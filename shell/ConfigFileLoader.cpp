/*
 * Downloads a JSON file at start-up and decides from it whether to ask the player to update.
 * DownloadConfig drives the steps: ReadRoot turns the text into records, IsVersionLess compares
 * the running version with the file's, and ShowForceUpdate opens the pop-up on the shared canvas
 * and journals it. A failed download or read is logged and ends the routine, with no retry.
 */
#include "shell/ConfigFileLoader.h"

#include "platform/app/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/json/Value.h"
#include "platform/services/Journal.h"
#include "platform/text/LogText.h"
#include "platform/web/WebClient.h"
#include "shell/MakerHosts.h"
#include "shell/SharedCanvas.h"
#include "shell/WebServiceClient.h"

#include <charconv>
#include <optional>
#include <vector>

namespace Orvanta {
namespace {

// Two to four components of decimal digits; each fits an int.
std::optional<std::vector<int>> ParseVersion(std::string_view text) {
    std::vector<int> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.size() - start : dot - start);
        // Catches empty text, a doubled dot and a trailing one: "1." leaves an empty part after
        // its dot.
        if (part.empty()) return std::nullopt;
        // from_chars would accept a leading minus, so "-1" has to be turned away here.
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        int value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // With digits alone, what can still fail is the range: 2147483648 does not fit a 32-bit
        // int.
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts.push_back(value);
        if (parts.size() > 4) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2) return std::nullopt;
    return parts;
}

// The first null in the document, as a path; empty when there is none.
std::string FindNull(const json::Value& value, const std::string& path) {
    // An empty return means no null was found, so a null at the top needs a name of its own.
    if (value.is_null()) return path.empty() ? "(root)" : path;
    if (value.is_object()) {
        // Depth first, stopping at the first hit: {"a":{"b":[1,null]}} gives "a", then "a.b", then
        // "a.b[1]".
        for (const auto& [key, member] : value.items())
            if (auto found = FindNull(member, path.empty() ? key : path + "." + key); !found.empty()) return found;
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto found = FindNull(value[i], path + "[" + std::to_string(i) + "]"); !found.empty()) return found;
    }
    return {};
}

void ShowForceUpdate(bool cancellable) {
    SharedCanvas* canvas = SharedCanvas::Instance();
    if (!canvas) {
        engine::Log::Warning("Forced update asked for, but there is no overlay canvas to show it.");
        return;
    }
    canvas->ShowForceUpdatePopUp(cancellable);
    // The headless run has no screen: the journal tells what the player now sees.
    const bool shown = canvas->_forceToUpdatePopUp && canvas->_forceToUpdatePopUp->activeInHierarchy();
    // Read back from the canvas rather than taken from the argument, so the journal records what
    // the call led to.
    const bool cancelShown = canvas->_cancelUpdateButton && canvas->_cancelUpdateButton->activeSelf();
    if (shown) services::Journal::Record("dialog_shown", {{"name", "ForceUpdatePopUp"}, {"cancellable", cancelShown}});
}

} // namespace

std::string ConfigFileLoader::ConfigUrl() { return MakerHosts::ConfigHost() + std::string(kConfigPath); }

bool ConfigFileLoader::IsVersionLess(std::string_view current, std::string_view required) {
    const auto a = ParseVersion(current);
    const auto b = ParseVersion(required);
    if (!a || !b) {
        engine::Log::Warning("Version comparison failed. Defaulting to no update required.");
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // A missing component ranks below every present one, 0 included.
        const int x = i < a->size() ? (*a)[i] : -1;
        // Where both lack a component, -1 equals -1 and the loop goes on, so 1.2 against 1.2 ties
        // four times and ends in false. Components compare as numbers: 1.9 against 1.10 is decided
        // by 9 < 10, giving true.
        const int y = i < b->size() ? (*b)[i] : -1;
        if (x != y) return x < y;
    }
    return false;
}

engine::Result<Root> ConfigFileLoader::ReadRoot(std::string_view text) {
    // Repeats the request's own cap because this method is public and can be given text from
    // elsewhere.
    if (text.size() > kMaxBodyBytes) return engine::Result<Root>::Fail("larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    auto document = json::Parse(text);
    if (!document) return engine::Result<Root>::Fail(document.error());
    // Must come before the conversion: in an optional member a null would look the same as an
    // absent one.
    if (auto null = FindNull(*document, {}); !null.empty()) return engine::Result<Root>::Fail("null at " + null);
    return json::FromValue<Root>(*document);
}

void ConfigFileLoader::OnStarted() {
    // A copy of the overlay canvas that is leaving (the first scene loaded again) takes its loader along.
    if (auto* canvas = gameObject().GetComponentInParent<SharedCanvas>(); canvas && canvas != SharedCanvas::Instance()) return;
    StartRoutine(DownloadConfig());
}

engine::Routine ConfigFileLoader::DownloadConfig() {
    web::Request request = web::Request::Get(ConfigUrl());
    request.maxResponseBytes = kMaxBodyBytes;
    ScopedOperation op(web::WebClient::Default().Send(std::move(request)));
    co_await engine::WaitFor(op->AsAsync());

    const web::ResultKind result = op->Result();
    if (result == web::ResultKind::ConnectionError || result == web::ResultKind::ProtocolError) {
        engine::Log::Error("Error downloading config: " + text::ForLog(op->Error()));
        co_return;
    }
    if (result == web::ResultKind::DataProcessingError) {
        engine::Log::Error("Config file not read: " + op->Error());
        co_return;
    }
    engine::Log::Info("Downloaded JSON: " + text::ForLog(op->Text()));
    auto root = ReadRoot(op->Text());
    if (!root) {
        engine::Log::Error("Config file not read: " + root.error());
        co_return;
    }
    // Each level may be absent, and the order of the tests keeps every dereference valid, the one
    // below included. Such a file simply asks for nothing, so no error is logged.
    if (!root->ForceUpdate || !root->ForceUpdate->Android || !root->ForceUpdate->Android->Enabled) co_return;
    const Android& android = *root->ForceUpdate->Android;
    // A missing version becomes empty text, which does not parse, so the comparison warns and
    // returns false and no pop-up appears.
    if (IsVersionLess(device::Application::version(), android.AppVersion.value_or("")))
        ShowForceUpdate(android.IsCancellable);
}

} // namespace Orvanta
