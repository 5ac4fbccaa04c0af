#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <stdexcept>

namespace standintest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dunesprint-web-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

ServiceClient::ServiceClient(int port) : _client("127.0.0.1", port) {
    _client.set_connection_timeout(5, 0);
    _client.set_read_timeout(10, 0);
}

std::string ServiceClient::SignIn(const std::string& deviceId) {
    const Answer answer = Post("/api/authenticate", nlohmann::json{{"udid", deviceId}}.dump(), std::nullopt);
    EXPECT_EQ(answer.status, 200) << answer.body;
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

StandInTest::StandInTest() { StartService(); }

void StandInTest::Restart() {
    client.reset();
    service.reset();
    StartService();
}

void StandInTest::StartService() {
    webservice::StandInOptions options;
    options.databasePath = DatabasePath();
    service = std::make_unique<webservice::WebServiceStandIn>(options);
    const auto started = service->Start();
    if (!started.ok) throw std::runtime_error("stand-in did not start: " + started.error);
    client = std::make_unique<ServiceClient>(service->Port());
}

} // namespace standintest
