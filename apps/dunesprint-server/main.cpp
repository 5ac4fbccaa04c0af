// dunesprint-server: the game's room service over UDP on loopback, for development and tests.
//   dunesprint-server --port N [--host ADDRESS]
// Port 0 picks a free port. The first line on standard output is "listening on <host>:<port>"; then one
// line per connection, room created, joined, left and closed. SIGINT or SIGTERM stops it.
#include "platform/net/EnetServer.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace {
std::atomic<bool> stopRequested{false};
void OnStopSignal(int) { stopRequested = true; }
} // namespace

int main(int argc, char** argv) {
    net::EnetServer::Options options;
    options.port = 5056;
    CLI::App app("The Dunesprint room service: lobby, rooms and relay for online play", "dunesprint-server");
    app.add_option("--port", options.port, "UDP port (0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--host", options.host, "address to listen on");
    CLI11_PARSE(app, argc, argv);

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);

    const auto started = std::chrono::steady_clock::now();
    auto clock = [started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    auto log = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    net::EnetServer server(options, clock, log);
    if (!server.ok()) {
        std::fprintf(stderr, "dunesprint-server: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("listening on %s:%u\n", options.host.c_str(), static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    while (!stopRequested) server.Service(10);
    const auto& stats = server.service().stats();
    std::fprintf(stderr, "dunesprint-server: stopping (%lld messages, %lld malformed dropped)\n", stats.messagesIn,
                 stats.malformedMessages);
    return 0;
}
