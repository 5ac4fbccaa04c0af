#pragma once
#include "online/NetworkObjectPolicy.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineClient.h"

#include <algorithm>
#include <string>
#include <vector>

namespace online_test {

inline constexpr int kLocalActor = 1;

// A client in a room whose other players a test plays: what they instantiate and call arrives when
// the test says, in the order it says (as the room's event cache replays to a late joiner). The local
// player's own calls to All come back to it at once, as the service echoes them.
class RoomTestClient : public net::OfflineClient {
public:
    struct Call {
        int viewId = 0;
        std::string name;
        std::vector<net::Value> args;
        bool buffered = false;
    };

    RoomTestClient() {
        me.actorNumber = kLocalActor;
        me.isLocal = true;
        me.nickName = "Me";
        room.name = "Dunes";
        room.playerCount = 1;
    }

    net::Player me;
    std::vector<net::Player> others;
    net::Room room;
    int ping = 85;
    std::vector<Call> sent;

    bool IsConnected() const override { return true; }
    bool IsConnectedAndReady() const override { return true; }
    bool InRoom() const override { return true; }
    const net::Room* CurrentRoom() const override { return &room; }
    const net::Player& LocalPlayer() const override { return me; }
    int PingMilliseconds() const override { return ping; }
    void SetNickName(const std::string& nick) override { me.nickName = nick; }
    const net::Player* FindPlayer(int actor) const override {
        if (actor == me.actorNumber) return &me;
        auto it = std::find_if(others.begin(), others.end(), [&](const net::Player& p) { return p.actorNumber == actor; });
        return it == others.end() ? nullptr : &*it;
    }
    std::vector<net::Player> Players() const override {
        std::vector<net::Player> all{me};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }

    engine::GameObject* Instantiate(const std::string& path, engine::Vector3 position, engine::Quaternion rotation,
                                    std::uint8_t) override {
        return Make(me.actorNumber, path, position, rotation, me.actorNumber * 1000 + ++_made);
    }
    bool SendRemoteCall(const net::NetworkView& view, std::string_view name, net::RemoteCallTarget target,
                        bool buffered, std::vector<net::Value> args) override {
        sent.push_back({view.viewId(), std::string(name), args, buffered});
        if (target == net::RemoteCallTarget::All) {
            net::MessageInfo info;
            info.senderActor = me.actorNumber;
            info.viewId = view.viewId();
            (void)view.ReceiveRemoteCall(name, args, info);
        }
        return true;
    }

    // ---- what the other players do
    void Join(int actor, std::string nick) {
        net::Player p;
        p.actorNumber = actor;
        p.nickName = std::move(nick);
        others.push_back(p);
        room.playerCount = static_cast<int>(others.size()) + 1;
        Dispatch([&](net::ClientCallbacks& c) { c.OnPlayerJoined(others.back()); });
    }
    // A peer's networked object, made when the policy admits it.
    engine::GameObject* InstantiateFor(int actor, const std::string& path, int viewId, engine::Vector3 position = {},
                                       engine::Quaternion rotation = engine::Quaternion::identity()) {
        if (!online::NetworkObjectPolicy::Admit(actor, path)) return nullptr;
        return Make(actor, path, position, rotation, viewId);
    }
    bool Deliver(int sender, int viewId, std::string_view name, std::vector<net::Value> args) {
        net::NetworkView* view = net::NetworkView::Find(viewId);
        if (!view) return false;
        net::MessageInfo info;
        info.senderActor = sender;
        info.viewId = viewId;
        return view->ReceiveRemoteCall(name, args, info);
    }
    // The player is gone: its objects with it, then the callback.
    void Leave(int actor) {
        for (auto* view : engine::Engine::FindAll<net::NetworkView>())
            if (view->ownerActor() == actor) engine::Engine::Destroy(&view->gameObject());
        auto it = std::find_if(others.begin(), others.end(), [&](const net::Player& p) { return p.actorNumber == actor; });
        if (it == others.end()) return;
        const net::Player gone = *it;
        others.erase(it);
        room.playerCount = static_cast<int>(others.size()) + 1;
        Dispatch([&](net::ClientCallbacks& c) { c.OnPlayerLeft(gone); });
    }

private:
    engine::GameObject* Make(int actor, const std::string& path, engine::Vector3 position, engine::Quaternion rotation,
                             int viewId) {
        engine::GameObject* object = engine::Engine::Get().Instantiate(path, position, rotation);
        auto* view = object ? object->GetComponent<net::NetworkView>() : nullptr;
        if (!view) return object;
        view->SetOwnerActor(actor);
        (void)view->SetViewId(viewId);
        return object;
    }
    int _made = 0;
};

// One state tick of a view through the wire form: the owner's segments written, encoded, decoded and
// read by the copy.
inline std::vector<net::Value> WriteTick(const net::NetworkView& owner) {
    auto stream = net::StateStream::ForWriting();
    owner.SerializeState(stream, {});
    return stream.Values();
}
inline void ReadTick(const net::NetworkView& copy, std::vector<net::Value> values, int sender) {
    auto stream = net::StateStream::ForReading(std::move(values));
    net::MessageInfo info;
    info.senderActor = sender;
    info.viewId = copy.viewId();
    copy.SerializeState(stream, info);
}

} // namespace online_test
