/*
 * Keeps one process-wide table from view id to live view, and gives each view its ownership
 * answers, its observed components and its named call handlers. SetViewId is the one writer of the
 * table and the destructor goes through it, so a lookup does not yield a destroyed view. Ownership
 * is not cached: it is worked out from the current client on each question. SerializeState and
 * ReceiveRemoteCall then work on the lists that AddObserved, FindObservedComponents and
 * AddRemoteCall have filled.
 */
#include "platform/net/NetworkView.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/net/ObservedComponent.h"

#include <fmt/format.h>

#include <algorithm>

namespace net {
namespace {

// Live views by id. Main thread only, as views are.
std::map<int, NetworkView*>& Registry() {
    static std::map<int, NetworkView*> views;
    return views;
}

} // namespace

// Id 0 skips the taken check, so this cannot fail and the result is dropped.
NetworkView::~NetworkView() { (void)SetViewId(0); }

bool NetworkView::SetViewId(int viewId) {
    // Without this exit, setting the same id again would find this very view in the table and
    // report the id as taken.
    if (viewId == _viewId) return true;
    auto& views = Registry();
    if (viewId != 0) {
        auto it = views.find(viewId);
        if (it != views.end()) {
            engine::Log::Error(fmt::format("Network view id {} is already taken by \"{}\"; \"{}\" keeps id {}", viewId,
                                           it->second->gameObject().name(), gameObject().name(), _viewId));
            return false;
        }
    }
    // The old entry goes first: a view moving from 5 to 8 must not stay reachable under 5.
    if (_viewId != 0) views.erase(_viewId);
    _viewId = viewId;
    if (_viewId != 0) views.emplace(_viewId, this);
    return true;
}

NetworkView* NetworkView::Find(int viewId) {
    if (viewId == 0) return nullptr;
    auto& views = Registry();
    auto it = views.find(viewId);
    return it == views.end() ? nullptr : it->second;
}

std::vector<NetworkView*> NetworkView::All() {
    // A copy, so ids may change while the caller loops; it does not keep the views alive.
    std::vector<NetworkView*> views;
    for (const auto& [id, view] : Registry()) views.push_back(view);
    return views;
}

const Player* NetworkView::Owner() const {
    Client& client = Network::Client();
    if (!client.InRoom() || _ownerActor == 0) return nullptr;
    return client.FindPlayer(_ownerActor);
}

bool NetworkView::IsMine() const {
    Client& client = Network::Client();
    // Has to come first: with no room there is no master client or actor number to compare. In a
    // room, owner 0 answers true on the master client, owner 3 on player 3's client.
    if (!client.InRoom()) return true;
    if (_ownerActor == 0) return client.IsMasterClient();
    return _ownerActor == client.LocalPlayer().actorNumber;
}

bool NetworkView::AddObserved(engine::Component& component) {
    // ObservedComponent does not derive from Component, so reaching that side of the object takes
    // a run-time cast.
    if (!dynamic_cast<ObservedComponent*>(&component)) {
        engine::Log::Error(fmt::format("Network view on \"{}\": component on \"{}\" has no state to stream",
                                       gameObject().name(), component.gameObject().name()));
        return false;
    }
    // A duplicate also returns false, but without a log line.
    if (IsObserved(component)) return false;
    _observed.push_back({&component, dynamic_cast<ObservedComponent*>(&component)});
    return true;
}

bool NetworkView::IsObserved(const engine::Component& component) const {
    return std::any_of(_observed.begin(), _observed.end(),
                       [&](const Observed& o) { return o.component.Get() == &component; });
}

std::vector<engine::Component*> NetworkView::ObservedComponents() const {
    std::vector<engine::Component*> out;
    for (const auto& o : _observed)
        if (o.component) out.push_back(o.component.Get());
    return out;
}

void NetworkView::FindObservedComponents() {
    // Adds to the list as it stands, so a second call brings in just the newcomers.
    for (const auto& c : gameObject().components()) {
        if (c->IsDestroying() || IsObserved(*c)) continue;
        if (auto* stream = dynamic_cast<ObservedComponent*>(c.get())) _observed.push_back({c.get(), stream});
    }
}

[[gnu::hot]] void NetworkView::SerializeState(StateStream& stream, const MessageInfo& info) const {
    // By index, with the handle read before the call: the list only grows, and a component may add
    // to it, destroy another or itself while it reads. One added while this runs is not walked.
    const std::size_t count = _observed.size();
    for (std::size_t i = 0; i < count; ++i) {
        engine::Component* c = _observed[i].component.Get();
        if (!c || c->IsDestroying()) continue;
        _observed[i].stream->OnSerializeView(stream, info);
    }
}

void NetworkView::AddRemoteCall(std::string name, RemoteCallHandler handler) {
    // A name registered before gets the new handler in place of the old one.
    _remoteCalls.insert_or_assign(std::move(name), std::move(handler));
}

bool NetworkView::HasRemoteCall(std::string_view name) const { return _remoteCalls.find(name) != _remoteCalls.end(); }

bool NetworkView::ReceiveRemoteCall(std::string_view name, std::span<const Value> args, const MessageInfo& info) const {
    auto it = _remoteCalls.find(name);
    if (it == _remoteCalls.end()) {
        engine::Log::Warning(fmt::format("Network view {} on \"{}\" has no remote call \"{}\"; ignored", _viewId,
                                         gameObject().name(), name));
        return false;
    }
    // A copy: the handler may replace or remove the calls of this view.
    RemoteCallHandler handler = it->second;
    handler(args, info);
    return true;
}

} // namespace net
