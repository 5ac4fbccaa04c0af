/*
 * Builds the HTTP requests for the web service and runs the coroutines that send them, wait for
 * the answer and log the outcome. The sending methods pass a path and, for posts, a JSON body to
 * MakeRequest, which joins the path to the base address and sets the headers. The routines keep
 * their operation in a ScopedOperation across the wait. Authenticate stores the header value that
 * MakeRequest reads for authorized requests, so a sign-in has to succeed before those requests
 * carry its token.
 */
#include "shell/WebServiceClient.h"

#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/text/LogText.h"
#include "platform/web/Request.h"
#include "platform/web/WebClient.h"
#include "shell/AuthenticateResponse.h"
#include "shell/UserPrefsManager.h"

#include <utility>

namespace Orvanta {
namespace {

constexpr std::size_t kMaxTokenBytes = 4096;

// The token goes back in every later "Authorization" header: visible ASCII only, and not huge.
bool IsUsableToken(std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenBytes) return false;
    // Space, CR and LF lie below 0x21, so no accepted token can end the header line early. Bytes
    // from 0x80 up fail too: as signed char they are negative, as unsigned they exceed 0x7E.
    for (char c : token)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

std::string& BaseUrlSlot() {
    // Built on the first call, so the address can be set or read at any point of start-up.
    // SetBaseUrl assigns through the returned reference, and later Url calls see the new value.
    static std::string url(WebServiceClient::kDefaultBaseUrl);
    return url;
}

} // namespace

web::Request WebServiceClient::MakeRequest(web::Method method, std::string_view path, std::string body,
                                           bool authorized) {
    // The body is used for a POST only; for any other method a GET is built and the body is
    // dropped.
    web::Request request = method == web::Method::Post ? web::Request::Post(WebServiceClient::Url(path), std::move(body))
                                                       : web::Request::Get(WebServiceClient::Url(path));
    request.SetHeader("Content-Type", "application/json");
    // Read when the request is built, so a request made after a new sign-in carries the new value.
    if (authorized) request.SetHeader("Authorization", UserPrefsManager::GetString(UserPrefsManager::AUTH_TOKEN));
    return request;
}

void WebServiceClient::SetBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    BaseUrlSlot() = std::move(url);
}

const std::string& WebServiceClient::BaseUrl() { return BaseUrlSlot(); }

std::string WebServiceClient::Url(std::string_view path) { return BaseUrl() + std::string(path); }

web::Operation WebServiceClient::SendAuthenticate(const AuthenticateRequest& request) {
    return web::WebClient::Default().Send(MakeRequest(web::Method::Post, kAuthenticatePath, json::Write(request), false));
}

web::Operation WebServiceClient::SendChangeName(const ChangeNameRequest& request) {
    return web::WebClient::Default().Send(MakeRequest(web::Method::Post, kChangeNamePath, json::Write(request), true));
}

web::Operation WebServiceClient::SendGetLeaderboard() {
    return web::WebClient::Default().Send(MakeRequest(web::Method::Get, kLeaderboardPath, {}, true));
}

web::Operation WebServiceClient::SendRegisterPoints(const RegisterPointsRequest& request) {
    return web::WebClient::Default().Send(MakeRequest(web::Method::Post, kRegisterPointsPath, json::Write(request), true));
}

engine::Routine WebServiceClient::Authenticate(std::string deviceId) {
    if (deviceId.empty()) {
        // Every device without an identifier would share one account.
        engine::Log::Error("Authentication Failed: the device has no identifier");
        co_return;
    }
    // Neither the body (the device identifier is the credential) nor the answer (the token) is logged.
    ScopedOperation op(SendAuthenticate(AuthenticateRequest{std::move(deviceId)}));
    co_await engine::WaitFor(op->AsAsync());
    if (!op->Succeeded()) {
        engine::Log::Error("Authentication Failed: " + text::ForLog(op->Error()));
        co_return;
    }
    auto response = json::Read<AuthenticateResponse>(op->Text());
    if (!response) {
        engine::Log::Error("Authentication Failed: the answer cannot be read (" + text::ForLog(response.error()) + ")");
        co_return;
    }
    if (!response->UserAuthToken || response->UserAuthToken->empty()) {
        engine::Log::Error("Authentication Failed: the answer carries no token");
        co_return;
    }
    // Checked before anything is stored, so a rejected token leaves an earlier stored one in use.
    if (!IsUsableToken(*response->UserAuthToken)) {
        engine::Log::Error("Authentication Failed: the token is not visible ASCII of at most " +
                           std::to_string(kMaxTokenBytes) + " bytes");
        co_return;
    }
    engine::Log::Info("Authentication Success: ");
    // The scheme word is stored together with the token because MakeRequest sends the stored value
    // unchanged.
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer " + *response->UserAuthToken);
}

engine::Routine WebServiceClient::ChangeName(std::string name) {
    ChangeNameRequest request{std::move(name)};
    engine::Log::Info(json::Write(request));
    ScopedOperation op(SendChangeName(request));
    co_await engine::WaitFor(op->AsAsync());
    if (op->Succeeded()) engine::Log::Info("Change Name Success: " + text::ForLog(op->Text()));
    else engine::Log::Error("Change Name Failed: " + text::ForLog(op->Error()));
}

engine::Routine WebServiceClient::RegisterPoints(int points, std::function<void(bool)> onDone) {
    RegisterPointsRequest request{points};
    engine::Log::Info(json::Write(request));
    ScopedOperation op(SendRegisterPoints(request));
    co_await engine::WaitFor(op->AsAsync());
    bool ok = op->Succeeded();
    if (ok) engine::Log::Info("Register Points Success: " + text::ForLog(op->Text()));
    else engine::Log::Error("Register Points Failed: " + text::ForLog(op->Error()));
    // The default onDone is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (onDone) onDone(ok);
}

} // namespace Orvanta
