// A name lookup that takes as long as the test wants: the process's getaddrinfo is replaced for one
// host name, every other name goes to the system's.
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kSlowHost = "slow-lookup.test";

std::mutex g_mutex;
std::condition_variable g_changed;
int g_lookupsWaiting = 0;
bool g_released = false;

void ReleaseLookups() {
    {
        std::lock_guard lock(g_mutex);
        g_released = true;
    }
    g_changed.notify_all();
}

bool LookupStarted() {
    std::unique_lock lock(g_mutex);
    return g_changed.wait_for(lock, std::chrono::seconds(10), [] { return g_lookupsWaiting > 0; });
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    if (node && std::strcmp(node, kSlowHost) == 0) {
        std::unique_lock lock(g_mutex);
        ++g_lookupsWaiting;
        g_changed.notify_all();
        g_changed.wait_for(lock, std::chrono::seconds(30), [] { return g_released; });
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(node, service, hints, result);
}

namespace {

using web::Operation;
using web::Request;
using web::ResultKind;
using web::WebClient;

// Runs `step` on a helper thread and tells whether it came back while the lookup still hangs.
bool ReturnsWhileTheLookupHangs(const std::function<void()>& step) {
    auto done = std::async(std::launch::async, step);
    const bool quick = done.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    ReleaseLookups();
    done.wait();
    return quick;
}

TEST(WebClientShutdown, ShuttingDownDoesNotWaitForANameLookup) {
    struct Case {
        const char* label;
        std::function<void(std::unique_ptr<WebClient>&, Operation&)> step;
    } cases[] = {
        {"the client goes away", [](std::unique_ptr<WebClient>& client, Operation&) { client.reset(); }},
        {"the web system goes away",
         [](std::unique_ptr<WebClient>& client, Operation&) { web::WebSystem system(*client); }},
        {"the request is cancelled",
         [](std::unique_ptr<WebClient>& client, Operation& op) {
             op.Cancel();
             client->Poll();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            std::lock_guard lock(g_mutex);
            g_lookupsWaiting = 0;
            g_released = false;
        }
        auto client = std::make_unique<WebClient>();
        Operation op = client->Send(Request::Get(std::string("http://") + kSlowHost + "/api/authenticate"));
        client->Poll();  // the lookup starts
        ASSERT_TRUE(LookupStarted());
        EXPECT_TRUE(ReturnsWhileTheLookupHangs([&] { c.step(client, op); }));
        EXPECT_TRUE(op.IsDone());
        EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
        if (client) EXPECT_EQ(client->InFlight(), 0u);
    }
}

} // namespace
