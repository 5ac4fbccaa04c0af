/*
 * Joins a RoomService to its clients through in-memory queues that move only when called and read
 * time from the supplied clock. A client's Send puts a packet with a due time into the shared
 * state, and Deliver hands the due ones to the service. The service answers through the state's
 * Send into the endpoint's inbox, which the client's Poll empties. Each endpoint is shared by the
 * state and its transport, but the transport holds the state weakly, so it can outlive the
 * network.
 */
#include "platform/net/LoopbackNetwork.h"

#include <algorithm>
#include <map>
#include <random>

namespace net {

struct Packet {
    double dueAt;
    long long order; // sending order, which breaks ties
    Channel channel;
    std::vector<std::uint8_t> bytes;
};

struct Endpoint {
    PeerId peer = 0;
    bool connectRequested = false;
    bool connected = false; // known to the service
    bool closed = false;
    std::vector<ClientTransport::Event> events; // not yet polled, besides packets
    std::vector<Packet> inbox; // from the service
    // Orders come from one counter that never restarts, so this mark stays valid across a
    // reconnect.
    long long lastUnreliableOrder = -1;
};

struct LoopbackNetwork::State : ServerLink {
    RoomService::Clock clock;
    std::unique_ptr<RoomService> service;
    Conditions conditions;
    std::mt19937 random{1};
    bool stopped = false;
    long long order = 0;
    PeerId nextPeer = 1;
    std::map<PeerId, std::shared_ptr<Endpoint>> endpoints;
    std::vector<std::pair<PeerId, Packet>> toService;

    // Jitter is drawn only for unreliable packets and only when it is set, so other traffic leaves
    // the random sequence untouched. With latency 0.1 and jitter 0.05, a packet sent at 2.0 falls
    // due between 2.1 and 2.15.
    double DueAt(Channel channel) {
        double due = clock() + conditions.latencySeconds;
        if (channel == Channel::Unreliable && conditions.unreliableJitterSeconds > 0)
            due += std::uniform_real_distribution<double>(0, conditions.unreliableJitterSeconds)(random);
        return due;
    }
    bool Lost(Channel channel) {
        return channel == Channel::Unreliable && conditions.unreliableLoss > 0 &&
               std::uniform_real_distribution<double>(0, 1)(random) < conditions.unreliableLoss;
    }
    void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        auto it = endpoints.find(peer);
        // A packet lost here never gets a due time or an order number.
        if (it == endpoints.end() || it->second->closed || Lost(channel)) return;
        it->second->inbox.push_back({DueAt(channel), order++, channel, {bytes.begin(), bytes.end()}});
    }
};

namespace {

class LoopbackTransport final : public ClientTransport {
public:
    LoopbackTransport(std::weak_ptr<LoopbackNetwork::State> state, std::shared_ptr<Endpoint> endpoint)
        : _state(std::move(state)), _endpoint(std::move(endpoint)) {}
    ~LoopbackTransport() override { Disconnect(); }

    bool Connect(const std::string&, std::uint16_t) override {
        auto state = _state.lock();
        _endpoint->closed = false;
        _endpoint->events.clear();
        _endpoint->inbox.clear();
        // A stopped or destroyed network still returns true; the failure arrives as a timed-out
        // disconnect in the next Poll.
        if (!state || state->stopped) {
            _endpoint->events.push_back({Event::Kind::Disconnected, Channel::Reliable, {}, true});
            return true;
        }
        // Only a request: the service learns of the client, and the Connected event is raised, in
        // the next Deliver.
        _endpoint->connectRequested = true;
        return true;
    }
    void Disconnect() override {
        auto state = _state.lock();
        if (_endpoint->closed) return;
        // Set before the service is told, so whatever it sends to this peer while handling the
        // disconnect is dropped. It also makes a repeated call, such as the one from the
        // destructor, do nothing.
        _endpoint->closed = true;
        _endpoint->connectRequested = false;
        if (state && _endpoint->connected) state->service->OnDisconnected(_endpoint->peer);
        _endpoint->connected = false;
        _endpoint->events.push_back({Event::Kind::Disconnected, Channel::Reliable, {}, false});
    }
    void Send(Channel channel, std::span<const std::uint8_t> bytes) override {
        auto state = _state.lock();
        if (!state || !_endpoint->connected || _endpoint->closed || state->Lost(channel)) return;
        state->toService.push_back({_endpoint->peer, {state->DueAt(channel), state->order++, channel, {bytes.begin(), bytes.end()}}});
    }
    std::vector<Event> Poll() override {
        auto state = _state.lock();
        // Events go out ahead of packets, so Connected precedes the first message received on that
        // connection.
        std::vector<Event> out = std::move(_endpoint->events);
        _endpoint->events.clear();
        if (!state) return out;
        const double now = state->clock();
        auto& inbox = _endpoint->inbox;
        // The stable sort keeps packets with equal due times in sending order, which reliable
        // traffic relies on when the clock has not moved between sends.
        std::stable_sort(inbox.begin(), inbox.end(), [](const Packet& a, const Packet& b) { return a.dueAt < b.dueAt; });
        auto due = std::find_if(inbox.begin(), inbox.end(), [now](const Packet& p) { return p.dueAt > now; });
        for (auto it = inbox.begin(); it != due; ++it) {
            if (it->channel == Channel::Unreliable) {
                // If packet 6 falls due at 2.10 and packet 5 at 2.12, 6 is delivered and raises
                // the mark to 6, then 5 is skipped. Skipped packets are still erased below.
                if (it->order < _endpoint->lastUnreliableOrder) continue; // sequenced: a late one is dropped
                _endpoint->lastUnreliableOrder = it->order;
            }
            out.push_back({Event::Kind::Received, it->channel, std::move(it->bytes), false});
        }
        inbox.erase(inbox.begin(), due);
        return out;
    }

private:
    std::weak_ptr<LoopbackNetwork::State> _state;
    std::shared_ptr<Endpoint> _endpoint;
};

} // namespace

LoopbackNetwork::LoopbackNetwork(RoomService::Clock clock, RoomService::LogSink log)
    : _state(std::make_shared<State>()) {
    // The clock is copied here and moved into the service on the next line, so both read the same
    // time source. The state must exist first because the service sends through it.
    _state->clock = clock;
    _state->service = std::make_unique<RoomService>(*_state, std::move(clock), std::move(log));
}

LoopbackNetwork::~LoopbackNetwork() { Stop(); }

// Reseeding makes a run repeatable from this point. Packets already queued keep the due times they
// were given.
void LoopbackNetwork::SetConditions(const Conditions& conditions) {
    _state->conditions = conditions;
    _state->random.seed(conditions.seed);
}

std::unique_ptr<ClientTransport> LoopbackNetwork::NewTransport() {
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->peer = _state->nextPeer++;
    _state->endpoints.emplace(endpoint->peer, endpoint);
    return std::make_unique<LoopbackTransport>(_state, endpoint);
}

void LoopbackNetwork::Deliver() {
    State& s = *_state;
    if (s.stopped) return;
    // Connections first, in the order asked for.
    for (auto& [peer, endpoint] : s.endpoints) {
        if (endpoint->connectRequested && !endpoint->connected && !endpoint->closed) {
            endpoint->connectRequested = false;
            endpoint->connected = true;
            s.service->OnConnected(peer);
            endpoint->events.push_back({ClientTransport::Event::Kind::Connected, Channel::Reliable, {}, false});
        }
    }
    const double now = s.clock();
    std::stable_sort(s.toService.begin(), s.toService.end(),
                     [](const auto& a, const auto& b) { return a.second.dueAt < b.second.dueAt; });
    // Due packets leave the queue before the service sees any, so one sent by a client while these
    // are handled waits for the next Deliver and cannot disturb the loop.
    std::vector<std::pair<PeerId, Packet>> due;
    auto split = std::find_if(s.toService.begin(), s.toService.end(), [now](const auto& p) { return p.second.dueAt > now; });
    due.assign(std::make_move_iterator(s.toService.begin()), std::make_move_iterator(split));
    s.toService.erase(s.toService.begin(), split);
    for (auto& [peer, packet] : due) {
        auto it = s.endpoints.find(peer);
        // Checked for each packet, as a sender may have disconnected after sending or during this
        // loop.
        if (it == s.endpoints.end() || !it->second->connected) continue;
        s.service->OnReceived(peer, packet.channel, packet.bytes);
    }
}

// The service gets no disconnect calls; only the clients are told. Packets not yet polled are
// lost, and clients that were neither connected nor connecting hear nothing.
void LoopbackNetwork::Stop() {
    State& s = *_state;
    if (s.stopped) return;
    s.stopped = true;
    for (auto& [peer, endpoint] : s.endpoints) {
        if (endpoint->connected || endpoint->connectRequested) {
            endpoint->connected = false;
            endpoint->connectRequested = false;
            endpoint->inbox.clear();
            endpoint->events.push_back({ClientTransport::Event::Kind::Disconnected, Channel::Reliable, {}, true});
        }
    }
}

// Goes straight to the service, skipping the queue, latency and loss. Bytes for an unknown or
// unconnected peer are ignored.
void LoopbackNetwork::Inject(PeerId peer, Channel channel, std::vector<std::uint8_t> bytes) {
    if (_state->endpoints.contains(peer) && _state->endpoints.at(peer)->connected)
        _state->service->OnReceived(peer, channel, bytes);
}

void LoopbackNetwork::InjectToClient(PeerId peer, Channel channel, std::vector<std::uint8_t> bytes) {
    // Takes the normal sending path, so latency, jitter and loss apply and a closed endpoint gets
    // nothing.
    _state->Send(peer, channel, bytes);
}

RoomService& LoopbackNetwork::service() { return *_state->service; }

} // namespace net
