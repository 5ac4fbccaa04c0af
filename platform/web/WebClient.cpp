/*
 * Runs HTTP requests on libcurl's multi interface without blocking the caller. Send checks a
 * request, sets up a Transfer and adds it to the multi handle; the data moves when Poll lets curl
 * work. Poll writes each outcome into the shared OperationState and runs the callbacks last, when
 * the transfer table is no longer being walked. A request that cannot start waits on a separate
 * list and completes in the next Poll, so callers see one path for both. Cancel only flags the
 * shared state, and Poll then takes the transfer out of curl.
 */
#include "platform/web/WebClient.h"

#include "platform/engine/Log.h"
#include "platform/services/Journal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace web {
namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// curl's global setup must come before its other calls, and happen once however many clients are
// made.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// RFC 9110 token characters.
bool IsValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    // A colon has to be refused because Start joins name and value into one "Name: value" line,
    // and a semicolon because "Name;" means an empty value to curl.
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127) return false;
        return std::string_view("\"(),/:;<=>?@[\\]{}").find(c) == std::string_view::npos;
    });
}

// A line break in a value would let it smuggle further headers.
bool IsValidHeaderValue(std::string_view value) {
    // The explicit length 3 makes the NUL part of the set. A NUL in a value would cut the line
    // short where it is passed on as a C string.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Scheme, host and path of a URL for the log: a query may carry what the log must not show.
std::string WithoutQuery(std::string_view url) {
    // Without a query or fragment the search gives npos, and min turns that into the whole length.
    // "/a?x=1" becomes "/a".
    return std::string(url.substr(0, std::min(url.find_first_of("?#"), url.size())));
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

} // namespace

// Everything one request needs while curl works on it. curl keeps raw pointers to this object, its
// error buffer, its header list and its body text, so it lives behind a unique_ptr and must stay
// at one address until its handle has left the multi handle.
struct Transfer {
    EasyPtr easy;
    ListPtr headers;
    std::shared_ptr<detail::OperationState> state;
    std::string requestBody;  // curl reads the POST body from here
    std::size_t maxResponseBytes = 0;
    std::string url;
    bool decodeImage = false;
    // Tells the size cap apart from other write errors, since curl reports both with the same
    // code.
    bool tooLarge = false;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        auto& body = transfer->state->body;
        // The cap itself is still allowed. With a cap of 100 and 90 bytes held, a piece of 10 is
        // taken; a piece of 11 stops the transfer and none of it is kept.
        if (body.size() + bytes > transfer->maxResponseBytes) {
            transfer->tooLarge = true;
            return 0;  // aborts the transfer
        }
        body.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        // Each response (a redirect, an interim 100) starts with its status line; keep the last.
        if (line.starts_with("HTTP/")) transfer->statusLine = std::string(Trim(line));
        // Any other count than the one received would make curl abort.
        return bytes;
    }
};

struct WebClient::Impl {
    MultiPtr multi;
    // Keyed by the easy handle, because that is what curl names in its completion messages.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Requests refused by Start; they have no curl handle and wait here for the next Poll.
    std::vector<std::shared_ptr<detail::OperationState>> failedToStart;
    bool polling = false;

    Impl() {
        InitCurlOnce();
        multi.reset(curl_multi_init());
    }

    // Handles must leave the multi handle before either is cleaned up, so this runs ahead of the
    // members' own destruction.
    ~Impl() { CancelAll(); }

    void CancelAll() {
        for (auto& [easy, transfer] : transfers) {
            if (multi) curl_multi_remove_handle(multi.get(), easy);
            FailUnlessDone(*transfer->state, "Web client shut down");
        }
        transfers.clear();
        // These keep the reason they could not start instead of the shutdown text.
        for (auto& state : failedToStart) FailUnlessDone(*state, state->error);
        failedToStart.clear();
    }

    static void FailUnlessDone(detail::OperationState& state, std::string error) {
        // Dropped even for a request that is already done, so no callback runs after a shutdown,
        // and whatever it captured is released.
        state.callback = nullptr;
        if (state.done) return;
        state.done = true;
        state.result = ResultKind::ConnectionError;
        state.error = std::move(error);
    }

    // done stays false until Poll, which gives the caller time to attach a callback. Until then
    // result already says ConnectionError, so IsDone is the one to ask.
    std::shared_ptr<detail::OperationState> FailToStart(std::string error) {
        auto state = std::make_shared<detail::OperationState>();
        state->result = ResultKind::ConnectionError;
        state->error = std::move(error);
        failedToStart.push_back(state);  // finished in the next Poll, like any other request
        return state;
    }

    // Moves the body out of the request; the caller's object must not be sent again afterwards.
    // The checks come first, so a refused request never reaches curl.
    std::shared_ptr<detail::OperationState> Start(Request& request) {
        if (!multi) return FailToStart("Web client unavailable");
        if (request.url.empty()) return FailToStart("Request has no URL");
        for (const auto& header : request.headers) {
            if (!IsValidHeaderName(header.name)) return FailToStart("Invalid header name");
            if (!IsValidHeaderValue(header.value)) return FailToStart("Invalid header value");
        }

        auto transfer = std::make_unique<Transfer>();
        transfer->easy.reset(curl_easy_init());
        if (!transfer->easy) return FailToStart("Could not create a transfer");
        transfer->state = std::make_shared<detail::OperationState>();
        transfer->maxResponseBytes = request.maxResponseBytes;
        transfer->url = request.url;
        transfer->decodeImage = request.decodeImage;
        transfer->requestBody = std::move(request.body);

        // Header list: an empty value needs curl's "Name;" form, "Name:" would drop the header.
        curl_slist* list = nullptr;
        // On failure curl_slist_append returns null and leaves the old list intact, so list is
        // overwritten only on success.
        auto append = [&list](const std::string& line) {
            if (curl_slist* next = curl_slist_append(list, line.c_str())) {
                list = next;
                return true;
            }
            return false;
        };
        bool ok = true;
        for (const auto& header : request.headers) {
            // After the first failure ok stays false and the remaining headers are not appended.
            ok = ok && append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
        }
        // A raw body gets no content type unless the caller names one, and no 100-continue wait.
        if (request.method == Method::Post && !request.FindHeader("Content-Type")) ok = ok && append("Content-Type:");
        if (!request.FindHeader("Expect")) ok = ok && append("Expect:");
        // Ownership passes before ok is checked, so a half-built list is freed on the early
        // return.
        transfer->headers.reset(list);
        if (!ok) return FailToStart("Out of memory");

        CURL* easy = transfer->easy.get();
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect keeps the scheme: it never downgrades an HTTPS request, nor turns a plain one into
        // a connection to another kind of server.
        const bool secure = request.url.size() >= 6 && curl_strnequal(request.url.c_str(), "https:", 6);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Letting go of a transfer (cancelled, or at shutdown) must not wait for a name lookup that
        // hangs: the lookup thread is left to finish on its own.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);  // verbose output would print the headers
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // curl copies neither the error buffer nor the header list; both belong to the transfer
        // and live as long as the handle uses them.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Dunesprint");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        // With 0 a redirect is the final answer: a 302 is below 400, so Finish does not treat it
        // as a protocol error. Going over a positive limit makes curl fail, which ends as a
        // connection error.
        if (request.maxRedirects > 0) {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
        } else {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        }
        // Zero, negative, NaN and infinite values all leave curl without a time limit.
        if (request.timeoutSeconds > 0.0 && std::isfinite(request.timeoutSeconds)) {
            // The cap keeps the cast to long in range. The lower bound matters as well: 0.0004 s
            // is 0.4 ms, which truncates to 0, and 0 means no limit to curl, so it is raised to 1.
            const double ms = std::min(request.timeoutSeconds * 1000.0, static_cast<double>(LONG_MAX / 2));
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(ms)));
        }
        if (request.method == Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets the body hold NUL bytes or be empty; otherwise curl would
            // measure it as a C string.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
            // curl reads from this pointer without copying, so requestBody must not change until
            // the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }

        if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return FailToStart("Could not start the transfer");
        // Copied before the transfer moves into the table, as the pointer is empty after that.
        auto state = transfer->state;
        transfers.emplace(easy, std::move(transfer));
        return state;
    }

    // Fills the outcome of a finished transfer.
    static void Finish(Transfer& transfer, CURLcode code) {
        auto& state = *transfer.state;
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // Set for failures too: a transfer that breaks off after the headers keeps its status. It
        // is 0 when no answer came.
        state.statusCode = status;
        // Must come before the general error branch, which would report the cap as a connection
        // error.
        if (code == CURLE_WRITE_ERROR && transfer.tooLarge) {
            engine::Log::Warning("[WebClient] The answer of " + WithoutQuery(transfer.url) + " was cut at the size cap of " +
                                 std::to_string(transfer.maxResponseBytes) + " bytes");
            state.result = ResultKind::DataProcessingError;
            state.error = "Response too large";
        } else if (code != CURLE_OK) {
            state.result = ResultKind::ConnectionError;
            // The buffer holds curl's detailed message when there is one; otherwise the general
            // text for the code is used.
            state.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
        } else if (status >= 400) {
            state.result = ResultKind::ProtocolError;
            // The status line reads like "HTTP/1.1 404 Not Found". The body stays in the state, so
            // the caller can still read the server's explanation.
            state.error = transfer.statusLine.empty() ? "HTTP error " + std::to_string(status) : transfer.statusLine;
        } else if (transfer.decodeImage) {
            // Reached only below 400, so an error page is not taken for a broken picture. The raw
            // body is kept next to the decoded image.
            auto decoded = DecodeImage(
                {reinterpret_cast<const std::uint8_t*>(state.body.data()), state.body.size()});
            if (decoded.ok) {
                state.result = ResultKind::Success;
                state.image = std::move(decoded.image);
            } else {
                state.result = ResultKind::DataProcessingError;
                state.error = "Image decoding failed: " + decoded.error;
            }
        } else {
            state.result = ResultKind::Success;
        }
        state.done = true;
    }

    void Poll() {
        std::vector<std::shared_ptr<detail::OperationState>> completed;
        // Taken into a local list, so a callback that sends another bad request adds to a fresh
        // one, and that request waits for the next Poll.
        std::swap(completed, failedToStart);
        // Marked before any callback runs, so a callback that looks at another of these requests
        // finds it done.
        for (auto& state : completed) state->done = true;

        if (multi && !transfers.empty()) {
            int running = 0;
            curl_multi_perform(multi.get(), &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto found = transfers.find(message->easy_handle);
                if (found == transfers.end()) continue;
                auto transfer = std::move(found->second);
                transfers.erase(found);
                curl_multi_remove_handle(multi.get(), transfer->easy.get());
                // Cancel has already set the outcome, which Finish would overwrite.
                if (!transfer->state->cancelRequested) {
                    Finish(*transfer, message->data.result);
                    completed.push_back(transfer->state);
                }
            }
            // Abandoned requests stop here.
            for (auto it = transfers.begin(); it != transfers.end();) {
                if (it->second->state->cancelRequested) {
                    // The handle leaves curl before erase destroys it. erase returns the next
                    // entry, which is why the loop header does not advance.
                    curl_multi_remove_handle(multi.get(), it->first);
                    it = transfers.erase(it);
                } else {
                    ++it;
                }
            }
        }

        for (auto& state : completed) {
            // Catches a request that failed to start and was cancelled before this Poll.
            if (state->cancelRequested) continue;
            // Taken out of the state before the call, so it runs once. This also breaks the cycle
            // when a callback holds a copy of its own Operation, which would otherwise keep the
            // state alive.
            auto callback = std::move(state->callback);
            state->callback = nullptr;
            if (!callback) continue;
            try {
                callback(Operation(state));
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("[WebClient] Completion callback failed: ") + e.what());
            }
        }
    }
};

WebClient::WebClient() : _impl(std::make_unique<Impl>()) {
    // The client stays usable as an object: each Send then fails with "Web client unavailable"
    // through the next Poll.
    if (!_impl->multi) engine::Log::Error("[WebClient] Could not initialise the web library");
}

// Destroying Impl cancels what is left: open requests end as connection errors and their callbacks
// do not run.
WebClient::~WebClient() = default;

// Created on the first call and destroyed at program exit.
WebClient& WebClient::Default() {
    static WebClient client;
    return client;
}

Operation WebClient::Send(Request request) {
    // The journal sees names only: header values carry the sign-in token.
    std::vector<std::string> headerNames;
    for (const auto& h : request.headers) headerNames.push_back(h.name);
    // Recorded before Start, so a request that is refused there is in the journal too.
    services::Journal::RecordWebRequest(request.method == Method::Post ? "POST" : "GET", request.url, headerNames);
    return Operation(_impl->Start(request));
}

void WebClient::Poll() {
    // A callback that calls Poll again returns here; the outer call is still going through its
    // list.
    if (_impl->polling) return;
    _impl->polling = true;
    // Clears the flag on every way out, also when an exception leaves Poll; otherwise later calls
    // would do nothing.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_impl->polling};
    _impl->Poll();
}

// Only waits, until a socket is ready or the time is up; Poll must follow to move data and
// complete requests. A negative time counts as 0.
void WebClient::WaitForActivity(int maxMilliseconds) {
    if (!_impl->multi || !_impl->failedToStart.empty()) return;  // those finish in the next Poll
    curl_multi_poll(_impl->multi.get(), nullptr, 0, std::max(0, maxMilliseconds), nullptr);
}

void WebClient::CancelAll() { _impl->CancelAll(); }

// A cancelled request counts until the next Poll removes it. One whose callback is running no
// longer does, since Poll has already taken it out of both containers.
std::size_t WebClient::InFlight() const { return _impl->transfers.size() + _impl->failedToStart.size(); }

} // namespace web
