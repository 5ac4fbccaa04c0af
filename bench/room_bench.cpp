// The room service's relay cost: rooms of 7 players, each streaming 50 state messages a second.
//   BM_RoomServiceCore: the transport-free core; "rooms_per_core" is how many such rooms one core relays.
//   BM_RoomServiceOverUdp: dunesprint-server's service on loopback UDP driven by a load generator on
//   other threads; "rooms_per_core" is rooms / (the service thread's CPU seconds per wall second).
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServer.h"
#include "platform/net/RoomService.h"
#include "platform/net/Wire.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace net;

constexpr int kPlayersPerRoom = 7;
constexpr int kStatesPerSecond = 50;

// A car's state tick: the 24 values of the drive segment plus a few of the scorer's and the paint's.
std::vector<std::uint8_t> StateMessage(int viewId) {
    WireWriter out(Op::State);
    out.AddInt(viewId);
    for (int i = 0; i < 7; ++i) out.Add(0.5f);
    out.AddInt(3).Add(false).Add(false).Add(true).AddInt(1).AddInt(1).Add(0.1f).Add(0.1f);
    for (int i = 0; i < 5; ++i) out.Add(false);
    out.Add(engine::Vector3{1, 2, 3}).Add(engine::Quaternion{0, 0, 0, 1}).Add(engine::Vector3{4, 0, 0}).Add(engine::Vector3{});
    out.Add(123.0f).Add(2.0f).AddInt(7);
    return out.Bytes();
}

struct CountingLink final : ServerLink {
    long long bytes = 0;
    void Send(PeerId, Channel, std::span<const std::uint8_t> b) override { bytes += static_cast<long long>(b.size()); }
};

void BM_RoomServiceCore(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    CountingLink link;
    double now = 0;
    RoomService service(link, [&now] { return now; });
    RoomOptions options;
    options.maxPlayers = kPlayersPerRoom;
    std::vector<std::pair<PeerId, std::vector<std::uint8_t>>> senders;
    PeerId next = 1;
    for (int r = 0; r < rooms; ++r) {
        for (int p = 0; p < kPlayersPerRoom; ++p) {
            const PeerId peer = next++;
            service.OnConnected(peer);
            service.OnReceived(peer, Channel::Reliable, WireWriter(Op::Hello).Add(std::string("v")).Add(std::string("P")).Bytes());
            WireWriter join = p == 0 ? WireWriter(Op::CreateRoom) : WireWriter(Op::JoinRoom);
            join.Add("Room " + std::to_string(r));
            if (p == 0) join.Add(options.maxPlayers).Add(true).Add(true).AddProperties({}).AddStrings({}).Add(true);
            else join.Add(std::string());
            service.OnReceived(peer, Channel::Reliable, join.Bytes());
            senders.emplace_back(peer, StateMessage((p + 1) * RoomService::kViewIdsPerActor + 1));
        }
    }
    // One iteration: one state tick of every player in every room.
    for (auto _ : state) {
        for (const auto& [peer, bytes] : senders) service.OnReceived(peer, Channel::Unreliable, bytes);
        now += 1.0 / kStatesPerSecond;
    }
    if (service.stats().statesRelayed != state.iterations() * static_cast<long long>(senders.size()))
        state.SkipWithError("states were not all relayed");
    // A room needs kStatesPerSecond ticks a second; ticks/s of `rooms` rooms gives rooms per core.
    state.counters["rooms_per_core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * rooms / kStatesPerSecond, benchmark::Counter::kIsRate);
    state.counters["states_in_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * senders.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomServiceCore)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One load-generator player: connects, greets, joins its room in order, then streams its car.
struct LoadPlayer {
    EnetClientTransport transport;
    int actor = 0;
    bool connected = false;
    void Pump() {
        for (auto& e : transport.Poll()) {
            if (e.kind == ClientTransport::Event::Kind::Connected) connected = true;
            if (e.kind != ClientTransport::Event::Kind::Received) continue;
            auto in = WireReader::Parse(e.bytes);
            if (!in || in->op() != Op::RoomJoined) continue;
            (void)in.value().Name(); (void)in.value().Int(); (void)in.value().Bool(); (void)in.value().Bool();
            (void)in.value().Int();
            actor = in.value().Int();
        }
    }
};

void BM_RoomServiceOverUdp(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    EnetServer server(EnetServer::Options{"127.0.0.1", 0, rooms * kPlayersPerRoom + 8}, WallSeconds, {});
    if (!server.ok()) return state.SkipWithError(server.error().c_str());
    std::atomic<bool> stop{false};
    std::atomic<double> serviceCpu{0};
    std::atomic<bool> measuring{false};
    std::thread serviceThread([&] {
        double startCpu = 0;
        bool was = false;
        while (!stop) {
            server.Service(10);
            if (measuring && !was) startCpu = ThreadCpuSeconds();
            if (!measuring && was) serviceCpu = ThreadCpuSeconds() - startCpu;
            was = measuring;
        }
    });
    std::vector<std::unique_ptr<LoadPlayer>> players;
    RoomOptions options;
    auto waitFor = [&](auto done) {
        const double until = WallSeconds() + 10;
        while (!done() && WallSeconds() < until) {
            for (auto& p : players) p->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    for (int r = 0; r < rooms; ++r) {
        for (int k = 0; k < kPlayersPerRoom; ++k) {
            players.push_back(std::make_unique<LoadPlayer>());
            LoadPlayer& p = *players.back();
            if (!p.transport.Connect("127.0.0.1", server.port()) || !waitFor([&] { return p.connected; })) {
                stop = true;
                serviceThread.join();
                return state.SkipWithError("a load player did not connect");
            }
            p.transport.Send(Channel::Reliable, WireWriter(Op::Hello).Add(std::string("v")).Add(std::string("Load")).Bytes());
            WireWriter join = k == 0 ? WireWriter(Op::CreateRoom) : WireWriter(Op::JoinRoom);
            join.Add("Room " + std::to_string(r));
            if (k == 0) join.Add(std::uint8_t{kPlayersPerRoom}).Add(true).Add(true).AddProperties({}).AddStrings({}).Add(true);
            else join.Add(std::string());
            p.transport.Send(Channel::Reliable, join.Bytes());
            if (!waitFor([&] { return p.actor != 0; })) {
                stop = true;
                serviceThread.join();
                return state.SkipWithError("a load player did not get into its room");
            }
        }
    }
    std::vector<std::vector<std::uint8_t>> messages;
    for (auto& p : players) messages.push_back(StateMessage(p->actor * RoomService::kViewIdsPerActor + 1));
    for (auto _ : state) {
        const double seconds = 2.0;
        measuring = true;
        const double start = WallSeconds();
        double nextTick = start;
        while (WallSeconds() - start < seconds) {
            for (std::size_t i = 0; i < players.size(); ++i) players[i]->transport.Send(Channel::Unreliable, messages[i]);
            for (auto& p : players) p->Pump();
            nextTick += 1.0 / kStatesPerSecond;
            while (WallSeconds() < nextTick) {
                for (auto& p : players) p->Pump();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        const double wall = WallSeconds() - start;
        measuring = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double cpuShare = serviceCpu / wall;
        state.counters["service_cpu_share"] = cpuShare;
        state.counters["rooms_per_core"] = cpuShare > 0 ? rooms / cpuShare : 0;
    }
    stop = true;
    serviceThread.join();
    state.counters["states_relayed"] = static_cast<double>(server.service().stats().statesRelayed);
}
BENCHMARK(BM_RoomServiceOverUdp)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
