// dunesprint-web: the game's web service on loopback, for development and tests.
//   dunesprint-web --port N --db PATH [--config FILE]
// Port 0 picks a free port. The first line on standard output is "listening on 127.0.0.1:<port>".
// SIGINT or SIGTERM stops it after the requests in progress.
#include "apps/dunesprint-web/WebServiceStandIn.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>

int main(int argc, char** argv) {
    webservice::StandInOptions options;
    options.logRequests = true;
    bool quiet = false;
    CLI::App app("Local stand-in of the Dunesprint web service", "dunesprint-web");
    app.add_option("--port", options.port, "port on 127.0.0.1 (0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--db", options.databasePath, "SQLite file of players and points")->required();
    app.add_option("--config", options.configPath, "configuration file served under /configs/<file>")
        ->check(CLI::ExistingFile);
    app.add_flag("--quiet", quiet, "no request log on standard error");
    CLI11_PARSE(app, argc, argv);
    options.logRequests = !quiet;

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    webservice::WebServiceStandIn service(options);
    const auto started = service.Start();
    if (!started.ok) {
        std::fprintf(stderr, "dunesprint-web: %s\n", started.error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", service.Port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "dunesprint-web: stopping\n");
    service.Stop();
    return 0;
}
