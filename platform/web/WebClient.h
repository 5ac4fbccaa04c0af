#pragma once
#include "platform/web/Operation.h"
#include "platform/web/Request.h"

#include <cstddef>
#include <memory>

namespace web {

// Sends web requests without blocking: transfers advance only inside Poll, which the frame loop
// calls once per frame on the main thread. Completion callbacks run inside Poll. Certificates are
// verified; nothing about a request (least of all its headers) is written to the log, but for the
// address without its query of an answer cut at the size cap.
// Main thread only.
class WebClient {
public:
    WebClient();
    ~WebClient();  // requests still in flight end as connection errors, without callbacks
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The client the game uses; its Poll is driven by web::WebSystem.
    static WebClient& Default();

    // Never fails outright: a request that cannot be started completes in the next Poll with a
    // connection error saying why.
    [[nodiscard]] Operation Send(Request request);

    // Advances every transfer and finishes the completed ones. Re-entrant calls (from a callback)
    // do nothing.
    void Poll();

    // Blocks until a transfer has something to do or `maxMilliseconds` pass. For tests and tools
    // that run their own loop; never on the game's main thread.
    void WaitForActivity(int maxMilliseconds);

    // Ends every request in flight as a connection error without running its callback, at once:
    // nothing waits on the network (a hanging name lookup included).
    void CancelAll();

    // Requests sent and not yet finished by Poll.
    std::size_t InFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace web
