#include "platform/web/WebClient.h"

#include "tests/platform/web/LoopbackServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include "tests/support/PngBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using web::Method;
using web::Operation;
using web::Request;
using web::ResultKind;
using web::WebClient;

using testing_support::EncodePng;

class WebClientTest : public ::testing::Test {
protected:
    // Polls like the frame loop would, waiting on the sockets between polls; bounded by count.
    void PumpUntilDone(const Operation& op, int maxPolls = 400) {
        for (int i = 0; i < maxPolls && !op.IsDone(); ++i) {
            client.WaitForActivity(50);
            client.Poll();
        }
        ASSERT_TRUE(op.IsDone()) << "request did not finish";
    }

    Operation SendAndWait(Request request) {
        Operation op = client.Send(std::move(request));
        PumpUntilDone(op);
        return op;
    }

    webtest::LoopbackServer server;
    WebClient client;
};

TEST_F(WebClientTest, PostSendsExactMethodPathHeadersAndRawBody) {
    Request request = Request::Post(server.Url("/echo"), "{\"points\":42}");
    request.SetHeader("Content-Type", "application/json").SetHeader("Authorization", "bearer abc123");
    Operation op = SendAndWait(request);

    EXPECT_EQ(op.Result(), ResultKind::Success);
    EXPECT_EQ(op.StatusCode(), 200);
    EXPECT_EQ(op.Text(), "echo");
    EXPECT_TRUE(op.Error().empty());
    auto seen = server.LastEcho();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->path, "/echo");
    EXPECT_EQ(seen->body, "{\"points\":42}");
    EXPECT_EQ(seen->headers.count("Content-Type"), 1u);
    EXPECT_EQ(seen->headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(seen->headers.find("Authorization")->second, "bearer abc123");
    EXPECT_EQ(seen->headers.count("Expect"), 0u);
}

TEST_F(WebClientTest, GetCarriesHeadersAndNoBody) {
    Request request = Request::Get(server.Url("/echo"));
    request.SetHeader("Content-Type", "application/json");
    Operation op = SendAndWait(request);

    EXPECT_TRUE(op.Succeeded());
    auto seen = server.LastEcho();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "GET");
    EXPECT_EQ(seen->headers.find("Content-Type")->second, "application/json");
    EXPECT_TRUE(seen->body.empty());
}

TEST_F(WebClientTest, EmptyHeaderValueIsStillSent) {
    webtest::RawCaptureServer raw;
    Request request = Request::Get(raw.Url("/api/leaderboard"));
    request.SetHeader("Content-Type", "application/json").SetHeader("Authorization", "");
    Operation op = SendAndWait(request);

    EXPECT_TRUE(op.Succeeded()) << op.Error();
    const std::string seen = raw.RawRequest();
    EXPECT_TRUE(seen.starts_with("GET /api/leaderboard HTTP/1.1\r\n")) << seen;
    EXPECT_NE(seen.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\r\nAuthorization:\r\n"), std::string::npos) << seen;
}

TEST_F(WebClientTest, RawPostGetsNoContentTypeOfItsOwn) {
    SendAndWait(Request::Post(server.Url("/echo"), std::string("\x00\x01\xFF", 3)));

    auto seen = server.LastEcho();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers.count("Content-Type"), 0u);
    EXPECT_EQ(seen->body, std::string("\x00\x01\xFF", 3));
}

TEST_F(WebClientTest, StatusDecidesSuccessOrProtocolError) {
    const struct {
        int status;
        ResultKind kind;
    } cases[] = {
        {200, ResultKind::Success},       {204, ResultKind::Success},        {399, ResultKind::Success},
        {400, ResultKind::ProtocolError}, {401, ResultKind::ProtocolError}, {404, ResultKind::ProtocolError},
        {500, ResultKind::ProtocolError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Operation op = SendAndWait(Request::Get(server.Url("/status/" + std::to_string(c.status))));
        EXPECT_EQ(op.Result(), c.kind) << web::ToString(op.Result());
        EXPECT_EQ(op.StatusCode(), c.status);
        EXPECT_EQ(op.Error().empty(), c.kind == ResultKind::Success) << op.Error();
    }
}

TEST_F(WebClientTest, ProtocolErrorKeepsStatusLineAndBody) {
    Operation op = SendAndWait(Request::Get(server.Url("/status/404")));
    EXPECT_EQ(op.Result(), ResultKind::ProtocolError);
    EXPECT_EQ(op.Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(op.Text(), "status body");
}

TEST_F(WebClientTest, RedirectsAreFollowedUpToFive) {
    struct Case {
        const char* path;
        int maxRedirects;
        bool reachesTheEcho;
    } cases[] = {
        {"/redirect", Request{}.maxRedirects, true}, {"/hops/5", Request{}.maxRedirects, true},
        {"/hops/6", Request{}.maxRedirects, false},  {"/redirect", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " with at most " << c.maxRedirects);
        const int echoes = server.EchoCount();
        Request request = Request::Get(server.Url(c.path));
        request.maxRedirects = c.maxRedirects;
        Operation op = SendAndWait(request);
        EXPECT_EQ(server.EchoCount() - echoes, c.reachesTheEcho ? 1 : 0);
        if (c.reachesTheEcho) {
            EXPECT_EQ(op.Result(), ResultKind::Success) << op.Error();
            EXPECT_EQ(op.Text(), "echo");
        } else {
            EXPECT_FALSE(op.Succeeded() && op.Text() == "echo");
        }
    }
}

TEST_F(WebClientTest, ARedirectToTheOtherSchemeIsNotFollowed) {
    Operation op = SendAndWait(Request::Get(server.Url("/to-https")));
    EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
    EXPECT_NE(op.Error().find("https"), std::string::npos) << op.Error();
    EXPECT_NE(op.Error().find("not supported or disabled"), std::string::npos) << op.Error();
}

TEST_F(WebClientTest, RefusedConnectionIsAConnectionError) {
    Operation op = SendAndWait(Request::Get("http://127.0.0.1:" + std::to_string(webtest::UnusedPort()) + "/"));
    EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
    EXPECT_EQ(op.StatusCode(), 0);
    EXPECT_FALSE(op.Error().empty());
}

TEST_F(WebClientTest, SlowAnswerTimesOut) {
    Request request = Request::Get(server.Url("/slow"));
    request.timeoutSeconds = 0.2;
    Operation op = SendAndWait(request);
    EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
    EXPECT_NE(op.Error().find("timed out"), std::string::npos) << op.Error();
}

TEST_F(WebClientTest, OversizedResponseIsRefused) {
    Request request = Request::Get(server.Url("/big"));
    request.maxResponseBytes = 1024;
    Operation op = SendAndWait(request);
    EXPECT_EQ(op.Result(), ResultKind::DataProcessingError);
    EXPECT_EQ(op.Error(), "Response too large");
}

TEST_F(WebClientTest, AnAnswerCutAtTheSizeCapIsSaidSoInTheLog) {
    testing_support::LogCapture log;
    Request request = Request::Get(server.Url("/big?key=secret"));
    request.maxResponseBytes = 1024;
    SendAndWait(request);
    ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
    EXPECT_NE(log.lines()[0].text.find("cut at the size cap of 1024 bytes"), std::string::npos) << log.Dump();
    EXPECT_NE(log.lines()[0].text.find("/big"), std::string::npos) << log.Dump();
    EXPECT_EQ(log.lines()[0].text.find("secret"), std::string::npos) << "no query in the log";
}

TEST_F(WebClientTest, UnsupportedSchemeAndBadHeadersFailWithoutCrashing) {
    Request injected = Request::Get(server.Url("/echo"));
    injected.SetHeader("Authorization", "bearer x\r\nX-Evil: 1");
    Request badName = Request::Get(server.Url("/echo"));
    badName.SetHeader("Bad Name", "v");
    const struct {
        const char* label;
        Request request;
    } cases[] = {
        {"file scheme", Request::Get("file:///etc/passwd")},
        {"no url", Request::Get("")},
        {"header value with line break", injected},
        {"header name with blank", badName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Operation op = SendAndWait(c.request);
        EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
        EXPECT_FALSE(op.Error().empty());
    }
    EXPECT_EQ(server.EchoCount(), 0);
}

TEST_F(WebClientTest, DecodesPngToRgba) {
    // 2x1: opaque red, half-transparent green.
    server.ServeImage(EncodePng(2, 1, 4, {255, 0, 0, 255, 0, 255, 0, 128}));
    Request request = Request::Get(server.Url("/image"));
    request.decodeImage = true;
    Operation op = SendAndWait(request);

    ASSERT_EQ(op.Result(), ResultKind::Success) << op.Error();
    EXPECT_EQ(op.Texture().width, 2);
    EXPECT_EQ(op.Texture().height, 1);
    EXPECT_EQ(op.Texture().rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
}

TEST_F(WebClientTest, RgbPngGetsOpaqueAlpha) {
    server.ServeImage(EncodePng(1, 2, 3, {10, 20, 30, 40, 50, 60}));
    Request request = Request::Get(server.Url("/image"));
    request.decodeImage = true;
    Operation op = SendAndWait(request);

    ASSERT_EQ(op.Result(), ResultKind::Success) << op.Error();
    EXPECT_EQ(op.Texture().rgba, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST_F(WebClientTest, UndecodableImagesAreErrors) {
    const std::string png = EncodePng(2, 2, 4, std::vector<std::uint8_t>(16, 7));
    const struct {
        const char* label;
        std::string body;
    } cases[] = {
        {"garbage", "this is not a picture"},
        {"empty", ""},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"wider than the limit", EncodePng(web::kMaxImageSide + 1, 1, 1, std::vector<std::uint8_t>(web::kMaxImageSide + 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server.ServeImage(c.body);
        Request request = Request::Get(server.Url("/image"));
        request.decodeImage = true;
        Operation op = SendAndWait(request);
        EXPECT_EQ(op.Result(), ResultKind::DataProcessingError);
        EXPECT_TRUE(op.Texture().IsEmpty());
        EXPECT_NE(op.Error().find("Image decoding failed"), std::string::npos) << op.Error();
    }
}

TEST_F(WebClientTest, CallbackRunsOnceInsidePollAfterTheResultIsSet) {
    int calls = 0;
    ResultKind seenKind = ResultKind::InProgress;
    bool wasDone = false;
    Operation op = client.Send(Request::Get(server.Url("/echo")));
    op.OnCompleted([&](const Operation& done) {
        ++calls;
        seenKind = done.Result();
        wasDone = done.IsDone();
    });
    EXPECT_EQ(calls, 0);
    PumpUntilDone(op);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wasDone);
    EXPECT_EQ(seenKind, ResultKind::Success);
    client.Poll();
    EXPECT_EQ(calls, 1);

    int late = 0;
    op.OnCompleted([&](const Operation&) { ++late; });  // already done: runs at once
    EXPECT_EQ(late, 1);
}

TEST_F(WebClientTest, FailureToStartStillCompletesInPoll) {
    int calls = 0;
    Operation op = client.Send(Request::Get(""));
    op.OnCompleted([&](const Operation&) { ++calls; });
    EXPECT_FALSE(op.IsDone());
    client.Poll();
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(calls, 1);
}

TEST_F(WebClientTest, CancelledRequestEndsAtOnceWithoutCallback) {
    int calls = 0;
    Operation op = client.Send(Request::Get(server.Url("/slow")));
    op.OnCompleted([&](const Operation&) { ++calls; });
    client.Poll();
    op.Cancel();
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
    client.Poll();
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, CallbackMaySendAnotherRequest) {
    Operation second;
    Operation first = client.Send(Request::Get(server.Url("/echo?i=1")));
    first.OnCompleted([&](const Operation&) { second = client.Send(Request::Get(server.Url("/echo?i=2"))); });
    PumpUntilDone(first);
    ASSERT_TRUE(second);
    PumpUntilDone(second);
    EXPECT_EQ(second.Text(), "2");
}

TEST_F(WebClientTest, ManyConcurrentRequestsAllComplete) {
    constexpr int kCount = 64;
    std::vector<Operation> ops;
    int callbacks = 0;
    for (int i = 0; i < kCount; ++i) {
        ops.push_back(client.Send(Request::Get(server.Url("/echo?i=" + std::to_string(i)))));
        ops.back().OnCompleted([&](const Operation&) { ++callbacks; });
    }
    for (int poll = 0; poll < 2000 && client.InFlight() > 0; ++poll) {
        client.WaitForActivity(50);
        client.Poll();
    }
    EXPECT_EQ(callbacks, kCount);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].Result(), ResultKind::Success) << ops[i].Error();
        EXPECT_EQ(ops[i].Text(), std::to_string(i));
    }
}

TEST_F(WebClientTest, NothingAboutARequestReachesTheLog) {
    testing_support::LogCapture log;
    const std::string urls[] = {server.Url("/echo"), server.Url("/status/401"),
                                "http://127.0.0.1:" + std::to_string(webtest::UnusedPort()) + "/"};
    for (const auto& url : urls) {
        Request request = Request::Post(url, "{\"udid\":\"device-secret\"}");
        request.SetHeader("Authorization", "bearer token-secret");
        SendAndWait(request);
    }
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(WebClientTest, DestroyedClientEndsRequestsInFlight) {
    auto local = std::make_unique<WebClient>();
    int calls = 0;
    Operation op = local->Send(Request::Get(server.Url("/slow")));
    op.OnCompleted([&](const Operation&) { ++calls; });
    local->Poll();
    local.reset();
    EXPECT_TRUE(op.IsDone());
    EXPECT_EQ(op.Result(), ResultKind::ConnectionError);
    EXPECT_EQ(calls, 0);
}

} // namespace
