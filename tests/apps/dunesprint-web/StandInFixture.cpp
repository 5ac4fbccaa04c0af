#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace standintest {

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string; afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "dunesprint-web-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    // The overload taking an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

ServiceClient::ServiceClient(int port) : _client("127.0.0.1", port) {
    _client.set_connection_timeout(5, 0);
    _client.set_read_timeout(10, 0);
}

// Uses EXPECT and ADD_FAILURE because ASSERT macros need a function returning void. After a
// failure the test goes on with an empty token.
std::string ServiceClient::SignIn(const std::string& deviceId) {
    const Answer answer = Post("/api/authenticate", nlohmann::json{{"udid", deviceId}}.dump(), std::nullopt);
    EXPECT_EQ(answer.status, 200) << answer.body;
    // With exceptions turned off, a body that is not JSON gives a discarded value, which
    // is_object() rejects below.
    auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("results") || !parsed["results"].is_string()) {
        ADD_FAILURE() << "no token in " << answer.body;
        return {};
    }
    return parsed["results"].get<std::string>();
}

namespace {

// The game sends "Content-Type: application/json" on every request; for a POST the library adds
// it from the content type argument.
httplib::Headers HeadersFor(const std::optional<std::string>& authorization, bool withContentType) {
    httplib::Headers headers;
    if (withContentType) headers.emplace("Content-Type", "application/json");
    if (authorization) headers.emplace("Authorization", *authorization);
    return headers;
}

Answer ToAnswer(const httplib::Result& result) {
    // The result is false when the library got no response, and reading its status then would be
    // invalid.
    if (!result) return {};
    return {result->status, result->body};
}

} // namespace

Answer ServiceClient::Post(const std::string& path, const std::string& body,
                           const std::optional<std::string>& authorization) {
    return ToAnswer(_client.Post(path.c_str(), HeadersFor(authorization, false), body, "application/json"));
}

Answer ServiceClient::Get(const std::string& path, const std::optional<std::string>& authorization) {
    return ToAnswer(_client.Get(path.c_str(), HeadersFor(authorization, true)));
}

namespace {

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string RawExchange(int port, const std::string& request, int timeoutMs) {
    const int fd = ConnectTo(port);
    if (fd < 0) return {};
    std::size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE would end the test process.
        const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server stopped reading and closed
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    pollfd readable{fd, POLLIN, 0};
    // The timeout restarts with each wait, so it limits silence, not the whole exchange.
    while (::poll(&readable, 1, timeoutMs) > 0) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

int RawStatus(const std::string& answer) {
    // Twelve characters are the nine of "HTTP/1.1 " plus three digits. For "HTTP/1.1 411 ..." atoi
    // starts at offset 9 and stops at the blank, giving 411.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.c_str() + 9);
}

IdleConnection::IdleConnection(int port) : _fd(ConnectTo(port)) {}

IdleConnection::~IdleConnection() {
    if (_fd >= 0) ::close(_fd);
}

StandInTest::StandInTest() { StartService(); }

void StandInTest::Restart() {
    // The old service is destroyed before the new one opens the same database. The client is
    // rebuilt too, since the new service may listen on another port.
    client.reset();
    service.reset();
    StartService();
}

void StandInTest::StartService() {
    webservice::StandInOptions options;
    options.databasePath = DatabasePath();
    service = std::make_unique<webservice::WebServiceStandIn>(options);
    const auto started = service->Start();
    // Runs from the constructor, where ASSERT macros cannot be used, so a failed start is thrown
    // and the test body does not run.
    if (!started.ok) throw std::runtime_error("stand-in did not start: " + started.error);
    client = std::make_unique<ServiceClient>(service->Port());
}

} // namespace standintest
