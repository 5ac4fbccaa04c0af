#pragma once
#include "platform/engine/Routine.h"
#include "platform/web/Operation.h"
#include "platform/web/Request.h"
#include "shell/AuthenticateRequest.h"
#include "shell/ChangeNameRequest.h"
#include "shell/RegisterPointsRequest.h"

#include <functional>
#include <string>
#include <string_view>

namespace Orvanta {

// The wire side of the game's web service: its address, the four requests with their headers and bodies,
// and the routines that send them and log the outcome. Every request carries "Content-Type:
// application/json"; all but the sign-in carry "Authorization" with the stored "AUTH_TOKEN" exactly as
// stored. Nothing here ever writes the token to the log. Main thread only.
class WebServiceClient {
public:
    WebServiceClient() = delete;

    static constexpr std::string_view kDefaultBaseUrl = "https://api.dunesprint.example";
    static constexpr std::string_view kAuthenticatePath = "/api/authenticate";
    static constexpr std::string_view kChangeNamePath = "/api/change_name";
    static constexpr std::string_view kLeaderboardPath = "/api/leaderboard";
    static constexpr std::string_view kRegisterPointsPath = "/api/register_points";
    static constexpr std::string_view kSharePath = "/share";

    // The service's address (scheme, host, optional port), e.g. from "--web-service URL". A trailing '/'
    // is dropped.
    static void SetBaseUrl(std::string url);
    static const std::string& BaseUrl();
    static std::string Url(std::string_view path);
    // The game's share page, put into shared texts only.
    static std::string SharePageUrl() { return Url(kSharePath); }

    // A request to the service as the wire rules say: "Content-Type" always, "Authorization" with the
    // stored value (empty when nothing is stored) when `authorized`.
    static web::Request MakeRequest(web::Method method, std::string_view path, std::string body, bool authorized);

    // The requests, sent at once; the Operation tells when each is done.
    [[nodiscard]] static web::Operation SendAuthenticate(const AuthenticateRequest& request);
    [[nodiscard]] static web::Operation SendChangeName(const ChangeNameRequest& request);
    [[nodiscard]] static web::Operation SendGetLeaderboard();
    [[nodiscard]] static web::Operation SendRegisterPoints(const RegisterPointsRequest& request);

    // Sign-in: on success stores "bearer " + token under "AUTH_TOKEN" and logs "Authentication Success: ";
    // a failed request, an unreadable answer or one without a token logs "Authentication Failed: ..." and
    // leaves the stored value alone.
    static engine::Routine Authenticate(std::string deviceId);
    // Name change: logs the JSON body, sends it, logs "Change Name Success: " + answer or
    // "Change Name Failed: " + error.
    static engine::Routine ChangeName(std::string name);
    // Points registration: logs the JSON body, sends it, logs "Register Points Success: " + answer or
    // "Register Points Failed: " + error, then calls onDone with whether it succeeded (not called when the
    // routine is stopped first).
    static engine::Routine RegisterPoints(int points, std::function<void(bool success)> onDone = {});
};

// Cancels a request that is still in flight when it goes out of scope (a routine stopped with its
// component), so nothing is left running for nobody.
class ScopedOperation {
public:
    explicit ScopedOperation(web::Operation operation) : _operation(std::move(operation)) {}
    ~ScopedOperation() {
        if (_operation && !_operation.IsDone()) _operation.Cancel();
    }
    ScopedOperation(const ScopedOperation&) = delete;
    ScopedOperation& operator=(const ScopedOperation&) = delete;

    const web::Operation& operator*() const { return _operation; }
    const web::Operation* operator->() const { return &_operation; }

private:
    web::Operation _operation;
};

} // namespace Orvanta
