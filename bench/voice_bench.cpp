// Voice through the room service on the loopback transport: what one 20 ms frame costs from the
// sender's encoder through the service's relay to the listener's decoder, and the service's share of a
// core per voice stream in a full room.
#include "platform/engine/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/ServiceClient.h"
#include "platform/voice/ServiceVoiceTransport.h"
#include "platform/voice/ToneSource.h"
#include "platform/voice/VoiceClient.h"
#include "platform/voice/VoiceEncoder.h"
#include "platform/voice/VoiceFormat.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = voice::kFrameMilliseconds / 1000.0;

// One room of `players` on the loopback service, every one in the room's voice; player 0 talks.
struct VoiceRoom {
    double now = 0.0;
    net::LoopbackNetwork network{[this] { return now; }};
    std::vector<std::unique_ptr<net::ServiceClient>> clients;
    std::vector<std::unique_ptr<voice::VoiceClient>> voices;

    explicit VoiceRoom(int players) {
        engine::Log::SetConsoleEnabled(false);
        for (int i = 0; i < players; ++i) {
            clients.push_back(std::make_unique<net::ServiceClient>(network.NewTransport(), [this] { return now; }));
            clients.back()->SetNickName("P" + std::to_string(i));
            (void)clients.back()->Connect();
        }
        Settle();
        net::RoomOptions options;
        options.maxPlayers = players;
        (void)clients[0]->CreateRoom("Bench", options);
        Settle();
        for (int i = 1; i < players; ++i) (void)clients[static_cast<std::size_t>(i)]->JoinRoom("Bench");
        Settle();
        for (auto& c : clients) {
            voices.push_back(std::make_unique<voice::VoiceClient>(std::make_unique<voice::ServiceVoiceTransport>(*c)));
            voices.back()->FollowGameRoom("Bench");
        }
        voices[0]->SetSource(std::make_unique<voice::ToneSource>(440.0f, 0.3f));
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 8; ++i) {
            now += 0.02;
            network.Deliver();
            for (auto& c : clients) c->Service();
        }
    }
};

// Encode one frame, relay it through the service, decode it at one listener.
void VoiceFrameEncodeRelayDecode(benchmark::State& state) {
    VoiceRoom room(2);
    if (!room.voices[0]->InRoom() || !room.voices[1]->InRoom()) return state.SkipWithError("voice room not joined");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        room.now += kFrameSeconds;
        room.voices[0]->Update(kFrameSeconds);
        room.network.Deliver();
        room.clients[1]->Service();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto* speaker = room.voices[1]->speakers().empty() ? nullptr : room.voices[1]->speakers().front().get();
    if (!speaker || speaker->framesReceived() == 0) return state.SkipWithError("nothing heard");
    auto encoder = voice::VoiceEncoder::Create();
    const double lookaheadMs = 1000.0 * (*encoder)->LookaheadSamples() / voice::kSampleRateHz;
    state.counters["lookahead_ms"] = lookaheadMs;
    state.counters["frame_ms"] = voice::kFrameMilliseconds;
    // Added latency: the frame is gathered (20 ms), the codec looks ahead, then the work measured here.
    const double processingMs = 1000.0 * seconds / static_cast<double>(state.iterations());
    state.counters["processing_ms"] = processingMs;
    state.counters["added_latency_ms"] = voice::kFrameMilliseconds + lookaheadMs + processingMs;
    state.counters["frames_heard"] = static_cast<double>(speaker->framesReceived());
}
BENCHMARK(VoiceFrameEncodeRelayDecode)->Unit(benchmark::kMicrosecond);

// The service alone: one frame from the talker relayed to the other players of a room of `range(0)`.
void ServiceRelayPerVoiceStream(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    VoiceRoom room(players);
    long long frames = 0;
    double serviceSeconds = 0.0;
    for (auto _ : state) {
        room.now += kFrameSeconds;
        room.voices[0]->Update(kFrameSeconds);
        room.clients[0]->Service();  // sends what the voice client queued
        const auto start = std::chrono::steady_clock::now();
        room.network.Deliver();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        serviceSeconds += std::chrono::duration<double>(end - start).count();
        for (std::size_t i = 1; i < room.clients.size(); ++i) room.clients[i]->Service();
        ++frames;
    }
    // A stream is 50 frames a second; the share of one core it takes the service.
    state.counters["core_percent_per_stream"] = frames > 0 ? 100.0 * 50.0 * serviceSeconds / static_cast<double>(frames) : 0.0;
    state.counters["relayed"] = static_cast<double>(room.network.service().stats().voiceFramesRelayed);
}
BENCHMARK(ServiceRelayPerVoiceStream)->Arg(2)->Arg(7)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

} // namespace
