#include "apps/dunesprint-web/WebServiceStandIn.h"

#include "apps/dunesprint-web/ElasticTaskQueue.h"
#include "apps/dunesprint-web/PlayerStore.h"
#include "apps/dunesprint-web/ShellEndpoints.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

namespace webservice {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxTextBytes = 256;  // device identifiers and names
constexpr std::size_t kMaxWorkers = 256;    // connections served at once

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // Stored text is valid UTF-8 unless the file was edited by hand; never throw on it.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void ReplyError(httplib::Response& res, int status, std::string_view message) {
    Reply(res, status, Json{{"status", "error"}, {"message", message}});
}

// The value of the one member of a request record: the body must be a JSON object holding
// exactly that member. Empty with `why` set otherwise.
std::optional<Json> SingleMember(const std::string& body, const char* name, std::string& why) {
    Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        why = "body is not JSON";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        why = "body is not a JSON object";
        return std::nullopt;
    }
    auto found = parsed.find(name);
    if (found == parsed.end()) {
        why = std::string("missing \"") + name + "\"";
        return std::nullopt;
    }
    if (parsed.size() != 1) {
        why = std::string("only \"") + name + "\" is expected";
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> TextMember(const std::string& body, const char* name, std::string& why) {
    auto value = SingleMember(body, name, why);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        why = std::string("\"") + name + "\" must be a string";
        return std::nullopt;
    }
    auto text = value->get<std::string>();
    if (text.size() > kMaxTextBytes) {
        why = std::string("\"") + name + "\" is too long";
        return std::nullopt;
    }
    return text;
}

// "bearer <token>" (the scheme in any case) to the token; empty when malformed. The token is all that
// follows the one blank and must be visible ASCII throughout: a NUL and a tail, or any other white
// space, make it another token. (Blanks and tabs around the whole value are not part of it in HTTP
// and are gone before it gets here.)
std::string_view BearerToken(const std::string& header) {
    constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return {};
    }
    const std::string_view token = std::string_view(header).substr(kScheme.size());
    for (char c : token)
        if (c < 0x21 || c > 0x7E) return {};
    return token;
}

// A body is read only when its length is known beforehand, so the cap holds for every request: the
// library caps a declared length but reads a chunked body, or one that runs to the end of the
// connection, without limit.
bool RefuseBodyOfUnknownLength(const httplib::Request& req, httplib::Response& res) {
    const bool mayHaveBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                             req.method == "DELETE";
    if (!req.has_header("Transfer-Encoding") && (!mayHaveBody || req.has_header("Content-Length"))) return false;
    ReplyError(res, 411, "a request body needs Content-Length");
    return true;
}

} // namespace

struct WebServiceStandIn::Impl {
    StandInOptions options;
    std::unique_ptr<PlayerStore> store;
    std::unique_ptr<ShellEndpoints> shell;  // configuration, feedback and share page
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // The signed-in player, or a 401 answer already written.
    std::optional<std::int64_t> Authorize(const httplib::Request& req, httplib::Response& res) {
        // The value as received: the library's own getter stops at a NUL inside it. One header only.
        const auto [first, end] = req.headers.equal_range("Authorization");
        const bool single = first != end && std::next(first) == end;
        if (auto player = single ? store->FindPlayer(BearerToken(first->second)) : std::nullopt) return player;
        ReplyError(res, 401, "unauthorized");
        return std::nullopt;
    }

    void Authenticate(const httplib::Request& req, httplib::Response& res) {
        std::string why;
        auto deviceId = TextMember(req.body, "udid", why);
        if (deviceId && deviceId->empty()) why = "\"udid\" is empty";
        if (!deviceId || deviceId->empty()) return ReplyError(res, 400, why);
        auto token = store->SignIn(*deviceId);
        if (!token) return ReplyError(res, 500, "sign-in failed");
        Reply(res, 200, Json{{"results", *token}});
    }

    void ChangeName(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        std::string why;
        auto name = TextMember(req.body, "name", why);
        if (!name) return ReplyError(res, 400, why);
        if (!store->SetName(*player, *name)) return ReplyError(res, 500, "name change failed");
        Reply(res, 200, Json{{"status", "success"}});
    }

    void Leaderboard(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        auto entries = store->Leaderboard(*player, options.leaderboardSize);
        if (!entries) return ReplyError(res, 500, "leaderboard unavailable");
        Json results = Json::array();
        for (const auto& entry : *entries) {
            results.push_back(Json{{"name", entry.name}, {"points", entry.points}, {"isMine", entry.isMine}});
        }
        Reply(res, 200, Json{{"status", "success"}, {"results", std::move(results)}});
    }

    void RegisterPoints(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        std::string why;
        auto value = SingleMember(req.body, "points", why);
        if (!value) return ReplyError(res, 400, why);
        // A JSON integer in the 32-bit range; 3.0, "3", true and 3000000000 are refused.
        if (!value->is_number_integer()) return ReplyError(res, 400, "\"points\" must be an integer");
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
            return ReplyError(res, 400, "\"points\" out of range");
        }
        const auto points = value->get<std::int64_t>();
        if (points < 0 || points > std::numeric_limits<std::int32_t>::max()) {
            return ReplyError(res, 400, "\"points\" out of range");
        }
        if (!store->AddPoints(*player, static_cast<std::int32_t>(points))) {
            return ReplyError(res, 500, "registration failed");
        }
        Reply(res, 200, Json{{"status", "success"}});
    }

    void Routes() {
        // The library's default shares the port with any other socket asking the same (a second
        // stand-in would silently take half the requests); a port in use must fail instead.
        server.set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        server.set_payload_max_length(options.maxBodyBytes);
        server.set_pre_routing_handler([delay = options.answerDelayMilliseconds](const httplib::Request& req,
                                                                                 httplib::Response& res) {
            if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return RefuseBodyOfUnknownLength(req, res) ? httplib::Server::HandlerResponse::Handled
                                                       : httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_read_timeout(5, 0);
        server.set_write_timeout(5, 0);
        // One request per connection: an idle kept-alive connection would hold stop() for the
        // whole read time-out. A connection that sends nothing is closed after a second, and waits
        // on a worker of its own meanwhile.
        server.set_keep_alive_max_count(1);
        server.set_keep_alive_timeout(1);
        server.new_task_queue = [] { return new ElasticTaskQueue(kMaxWorkers); };
        server.Post("/api/authenticate", [this](const auto& req, auto& res) { Authenticate(req, res); });
        server.Post("/api/change_name", [this](const auto& req, auto& res) { ChangeName(req, res); });
        server.Get("/api/leaderboard", [this](const auto& req, auto& res) { Leaderboard(req, res); });
        server.Post("/api/register_points", [this](const auto& req, auto& res) { RegisterPoints(req, res); });
        shell->Register(server);
        // Answers the library writes itself (unknown path, body over the limit) get a JSON body;
        // an oversized body counts as a malformed request.
        server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                        httplib::Response& res) {
            if (res.status == 413) {
                ReplyError(res, 400, "body too large");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            ReplyError(res, res.status, res.status == 404 ? "not found" : "request refused");
            return httplib::Server::HandlerResponse::Handled;
        }));
        server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            ReplyError(res, 500, "internal error");
        });
        if (options.logRequests) {
            // Method, path and status only: headers carry tokens, bodies carry names.
            server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
                std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
            });
        }
    }
};

WebServiceStandIn::WebServiceStandIn(StandInOptions options) : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
}

WebServiceStandIn::~WebServiceStandIn() { Stop(); }

StartResult WebServiceStandIn::Start() {
    if (_impl->thread.joinable()) return {false, "already started"};
    if (_impl->options.port < 0 || _impl->options.port > 65535) return {false, "port out of range"};
    std::string error;
    _impl->store = PlayerStore::Open(_impl->options.databasePath, error);
    if (!_impl->store) return {false, "database: " + error};
    _impl->shell = ShellEndpoints::Open(_impl->options.configPath, _impl->options.databasePath, error);
    if (!_impl->shell) {
        _impl->store.reset();
        return {false, error};
    }
    _impl->Routes();

    constexpr const char* kHost = "127.0.0.1";  // loopback only: this is a development tool
    if (_impl->options.port == 0) {
        _impl->port = _impl->server.bind_to_any_port(kHost);
    } else {
        _impl->port = _impl->server.bind_to_port(kHost, _impl->options.port) ? _impl->options.port : -1;
    }
    if (_impl->port <= 0) {
        _impl->store.reset();
        _impl->shell.reset();
        return {false, "cannot bind 127.0.0.1:" + std::to_string(_impl->options.port)};
    }
    _impl->thread = std::thread([impl = _impl.get()] { impl->server.listen_after_bind(); });
    // A stop before the accept loop runs would be lost; the socket already queues connections.
    for (int i = 0; i < 5000 && !_impl->server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {true, {}};
}

int WebServiceStandIn::Port() const { return _impl->port; }

void WebServiceStandIn::Stop() {
    if (!_impl->thread.joinable()) return;
    _impl->server.stop();
    _impl->thread.join();
    _impl->store.reset();
    _impl->shell.reset();
}

} // namespace webservice
