#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/MessageInfo.h"
#include "platform/net/StateStream.h"
#include "platform/net/Value.h"

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class ObservedComponent;
struct Player;

// How a view's state travels.
enum class SyncMode {
    Off, // no state stream
    Reliable, // in order, resent when lost
    Unreliable, // every tick, latest wins
    UnreliableOnChange, // unreliable, only when the values changed
};

// Whether the view's owner can change.
enum class OwnershipOption { Fixed, Takeover, Request };

// Marks a networked object: its id shared by every client, its owner, the components whose state it
// streams and the remote calls it receives. One per networked object, beside its other components.
class NetworkView final : public engine::Component {
public:
    using RemoteCallHandler = std::function<void(std::span<const Value> args, const MessageInfo& info)>;

    NetworkView() = default;
    ~NetworkView() override;

    // 0 until the service (or the scene) gives one.
    int viewId() const { return _viewId; }
    // Ids are unique among live views: false (logged) when another view has it. 0 frees the id.
    [[nodiscard]] bool SetViewId(int viewId);
    // The live view with this id, or null.
    static NetworkView* Find(int viewId);
    // Every live view with an id, in id order (the state stream's send tick).
    static std::vector<NetworkView*> All();

    // Actor number of the owning player; 0 for an object of the room (the master client's).
    int ownerActor() const { return _ownerActor; }
    void SetOwnerActor(int actorNumber) { _ownerActor = actorNumber; }
    // The owning player while the client is in a room and knows that player; null otherwise.
    const Player* Owner() const;
    // True when this client owns the object: outside a room every object is local; in a room, when the
    // owner is the local player, or the object is the room's and this client is the master client.
    bool IsMine() const;

    SyncMode synchronization = SyncMode::Unreliable;
    OwnershipOption ownershipOption = OwnershipOption::Fixed;

    // Observed components, in order. Only components that implement ObservedComponent are taken;
    // adding one twice does nothing. Destroyed components drop out.
    bool AddObserved(engine::Component& component);
    bool IsObserved(const engine::Component& component) const;
    std::vector<engine::Component*> ObservedComponents() const;
    // The authoring default: every observed-capable component on this object, in component order.
    void FindObservedComponents();

    // Lets each observed component write (owner) or read (others) its segment, in list order.
    void SerializeState(StateStream& stream, const MessageInfo& info) const;

    // Remote calls this view answers, by name.
    void AddRemoteCall(std::string name, RemoteCallHandler handler);
    bool HasRemoteCall(std::string_view name) const;
    // Runs the named handler; false (logged) when the view has none by that name.
    bool ReceiveRemoteCall(std::string_view name, std::span<const Value> args, const MessageInfo& info) const;

private:
    int _viewId = 0;
    int _ownerActor = 0;
    // The stream side is cast once, when the component is taken; the handle says whether it lives.
    struct Observed {
        engine::Ref<engine::Component> component;
        ObservedComponent* stream;
    };
    std::vector<Observed> _observed;
    std::map<std::string, RemoteCallHandler, std::less<>> _remoteCalls;
};

} // namespace net
