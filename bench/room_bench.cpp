// The room service's relay cost: rooms of 7 players, each streaming 50 state messages a second.
//   BM_RoomServiceCore: the transport-free core; "rooms_per_core" is how many such rooms one core relays.
//   BM_RoomServiceOverUdp: dunesprint-server's service on loopback UDP driven by a load generator on
//   other threads; "rooms_per_core" is the rooms' worth of states relayed per second of the service
//   thread's own CPU time (the load generator's is not counted), "states_delivered" the share of
//   relayed states the players received.
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServer.h"
#include "platform/net/RoomService.h"
#include "platform/net/Wire.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

bool IsStateIn(const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() && bytes[0] == static_cast<std::uint8_t>(Op::StateIn);
}

// One load-generator player: a client of its own (socket and connection) that greets, gets into its
// room and then streams its car, counting the others' states it receives.
struct LoadPlayer {
    EnetClientTransport transport;
    int actor = 0;
    bool connected = false;
    long long statesIn = 0;
    std::vector<std::uint8_t> state;
    double nextSend = 0;
    void Pump() {
        for (auto& e : transport.Poll()) {
            if (e.kind == ClientTransport::Event::Kind::Connected) connected = true;
            if (e.kind != ClientTransport::Event::Kind::Received) continue;
            if (IsStateIn(e.bytes)) {
                ++statesIn;
                continue;
            }
            auto in = WireReader::Parse(e.bytes);
            if (!in || in->op() != Op::RoomJoined) continue;
            (void)in.value().Name(); (void)in.value().Int(); (void)in.value().Bool(); (void)in.value().Bool();
            (void)in.value().Int();
            actor = in.value().Int();
        }
    }
};

// What the service thread saw over the measured window.
struct ServiceWindow {
    double cpuSeconds = 0, wallSeconds = 0;
    long long statesRelayed = 0, datagramsOut = 0;
};

constexpr double kStatePeriodSeconds = 1.0 / kStatesPerSecond;
constexpr double kWindowSeconds = 5.0;
constexpr int kPlayersPerLoadThread = 280;

void BM_RoomServiceOverUdp(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    const int playerCount = rooms * kPlayersPerRoom;
    EnetServer server(EnetServer::Options{"127.0.0.1", 0, playerCount + 8}, WallSeconds, {});
    if (!server.ok()) return state.SkipWithError(server.error().c_str());
    std::atomic<bool> stop{false}, measuring{false}, measured{false};
    ServiceWindow window; // written by the service thread, read after `measured`
    std::thread serviceThread([&] {
        ServiceWindow start;
        bool was = false;
        while (!stop) {
            server.Service(10);
            const bool is = measuring;
            if (is == was) continue;
            const ServiceWindow now{ThreadCpuSeconds(), WallSeconds(), server.service().stats().statesRelayed,
                                    server.DatagramsSent()};
            if (is) start = now;
            else {
                window = {now.cpuSeconds - start.cpuSeconds, now.wallSeconds - start.wallSeconds,
                          now.statesRelayed - start.statesRelayed, now.datagramsOut - start.datagramsOut};
                measured = true;
            }
            was = is;
        }
    });
    std::vector<std::unique_ptr<LoadPlayer>> players;
    auto pumpUntil = [&](auto done, double seconds) {
        const double until = WallSeconds() + seconds;
        while (!done() && WallSeconds() < until) {
            for (auto& p : players) p->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto fail = [&](const char* why) {
        stop = true;
        serviceThread.join();
        state.SkipWithError(why);
    };
    // Everyone connects at once; each room's first player makes it, then the others join.
    for (int i = 0; i < playerCount; ++i) {
        players.push_back(std::make_unique<LoadPlayer>());
        if (!players.back()->transport.Connect("127.0.0.1", server.port())) return fail("a load player cannot connect");
    }
    if (!pumpUntil([&] { return std::ranges::all_of(players, [](auto& p) { return p->connected; }); }, 20))
        return fail("a load player did not connect");
    for (int i = 0; i < playerCount; ++i) {
        players[i]->transport.Send(Channel::Reliable,
                                   WireWriter(Op::Hello).Add(std::string("v")).Add(std::string("Load")).Bytes());
        if (i % kPlayersPerRoom != 0) continue;
        WireWriter create(Op::CreateRoom);
        create.Add("Room " + std::to_string(i / kPlayersPerRoom))
            .Add(std::uint8_t{kPlayersPerRoom}).Add(true).Add(true).AddProperties({}).AddStrings({}).Add(true);
        players[i]->transport.Send(Channel::Reliable, create.Bytes());
    }
    auto creatorsIn = [&] {
        for (int i = 0; i < playerCount; i += kPlayersPerRoom)
            if (players[i]->actor == 0) return false;
        return true;
    };
    if (!pumpUntil(creatorsIn, 20)) return fail("a room was not made");
    for (int i = 0; i < playerCount; ++i)
        if (i % kPlayersPerRoom != 0)
            players[i]->transport.Send(Channel::Reliable, WireWriter(Op::JoinRoom)
                                                              .Add("Room " + std::to_string(i / kPlayersPerRoom))
                                                              .Add(std::string())
                                                              .Bytes());
    if (!pumpUntil([&] { return std::ranges::all_of(players, [](auto& p) { return p->actor != 0; }); }, 20))
        return fail("a load player did not get into its room");
    for (auto& p : players) p->state = StateMessage(p->actor * RoomService::kViewIdsPerActor + 1);

    for (auto _ : state) {
        // Players send at their own phases over the 20 ms period, as unsynchronised clients do; the
        // members of a room are spread over the whole period too.
        const double start = WallSeconds() + 0.05;
        for (int i = 0; i < playerCount; ++i) {
            const int phase = (i % kPlayersPerRoom) * rooms + i / kPlayersPerRoom;
            players[i]->nextSend = start + kStatePeriodSeconds * phase / playerCount;
        }
        const double end = start + kWindowSeconds;
        auto load = [&](int first, int last) {
            while (WallSeconds() < end) {
                for (int i = first; i < last; ++i) {
                    LoadPlayer& p = *players[i];
                    if (WallSeconds() < p.nextSend) continue;
                    p.transport.Send(Channel::Unreliable, p.state);
                    p.Pump(); // sends it and reads what came
                    p.nextSend += kStatePeriodSeconds;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        std::vector<std::thread> loaders;
        measuring = true;
        for (int first = 0; first < playerCount; first += kPlayersPerLoadThread)
            loaders.emplace_back(load, first, std::min(first + kPlayersPerLoadThread, playerCount));
        for (auto& t : loaders) t.join();
        measuring = false;
        (void)pumpUntil([&] { return measured.load(); }, 1);
        (void)pumpUntil([] { return false; }, 0.2); // what was still on its way
    }
    stop = true;
    serviceThread.join();
    if (!measured) return state.SkipWithError("the service thread did not report its window");
    long long statesIn = 0;
    for (auto& p : players) statesIn += p->statesIn;
    const long long relayed = server.service().stats().statesRelayed;
    const double roomSecondsServed = static_cast<double>(window.statesRelayed) / (kPlayersPerRoom * kStatesPerSecond);
    state.counters["service_cpu_share"] = window.cpuSeconds / window.wallSeconds;
    // Rooms' worth of states the service relayed per second of its own CPU: the load generator
    // falling behind lowers the load, not the figure.
    state.counters["rooms_per_core"] = window.cpuSeconds > 0 ? roomSecondsServed / window.cpuSeconds : 0;
    state.counters["load_kept_up"] = roomSecondsServed / (rooms * window.wallSeconds);
    // How well the service packs: each relayed state goes to 6 players.
    state.counters["states_per_datagram_out"] =
        window.datagramsOut > 0
            ? static_cast<double>(window.statesRelayed) * (kPlayersPerRoom - 1) / static_cast<double>(window.datagramsOut)
            : 0;
    state.counters["states_delivered"] =
        relayed > 0 ? static_cast<double>(statesIn) / (static_cast<double>(relayed) * (kPlayersPerRoom - 1)) : 0;
}
BENCHMARK(BM_RoomServiceOverUdp)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
