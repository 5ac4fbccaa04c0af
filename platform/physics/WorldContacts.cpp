// Touching pairs after a step, and the collision and trigger hooks they cause.
#include "platform/engine/GameObject.h"
#include "platform/physics/WorldRecords.h"

#include <algorithm>

namespace physics {

using engine::Vector3;

namespace {

// Solid contacts count from this close (metres), as Bullet keeps points a little before touching.
constexpr float kContactOffset = 0.01f;

enum class EventKind { Enter, Stay, Exit, TriggerEnter, TriggerStay, TriggerExit };

// Holds refs, ids and copies of the contact data instead of pointing into `pairs`, so an event
// stays usable if a hook changes that map. Impulse and normals are the push on `a`.
struct PairEvent {
    EventKind kind;
    engine::Ref<Collider> a, b;
    std::uint64_t idA, idB;
    Vector3 impulseOnA;
    std::vector<engine::ContactPoint> contactsA;
};

// One side of a pair as its receivers see it.
struct Side {
    // The second stays empty when the collider sits on its body's own object, so that object hears
    // each event once.
    engine::Ref<engine::GameObject> receivers[2];
    engine::Collision collision;
};

// A collider without a body counts as standing still.
Vector3 VelocityOf(const ColliderRecord& c) { return c.owner ? c.owner->preStepVelocity : Vector3{}; }

// The contacts come with normals that push A. With `flip` they are turned for B, while the impulse
// must already have its sign turned by the caller.
Side MakeSide(const ColliderRecord& me, const ColliderRecord& them, Vector3 impulse,
              const std::vector<engine::ContactPoint>& contacts, bool flip) {
    Side side;
    Collider& self = *me.collider;
    Collider& other = *them.collider;
    side.receivers[0] = engine::Ref<engine::GameObject>(&self.gameObject());
    if (me.owner && &me.owner->body->gameObject() != &self.gameObject())
        side.receivers[1] = engine::Ref<engine::GameObject>(&me.owner->body->gameObject());
    engine::Collision& c = side.collision;
    c.gameObject = engine::Ref<engine::GameObject>(&other.gameObject());
    c.collider = engine::Ref<engine::Component>(&other);
    if (them.owner) c.rigidbody = engine::Ref<engine::Component>(them.owner->body);
    c.impulse = impulse;
    // The other's motion as seen from this side: moving at 5 along x into a wall gives -5.
    c.relativeVelocity = VelocityOf(them) - VelocityOf(me);
    c.contacts = contacts;
    for (auto& p : c.contacts) {
        if (flip) p.normal = -p.normal;
        p.thisColliderId = self.GetInstanceID();
        p.otherColliderId = other.GetInstanceID();
    }
    return side;
}

// Both refs are looked up again for each receiver, because the first one's hook may have destroyed
// the second or the other collider.
void Send(const Side& side, EventKind kind, Collider& other) {
    engine::Ref<Collider> otherRef(&other);
    for (const auto& receiver : side.receivers) {
        engine::GameObject* object = receiver.Get();
        if (!object || !otherRef) continue;
        switch (kind) {
        case EventKind::Enter: object->SendCollisionEnter(side.collision); break;
        case EventKind::Stay: object->SendCollisionStay(side.collision); break;
        case EventKind::Exit: object->SendCollisionExit(side.collision); break;
        case EventKind::TriggerEnter: object->SendTriggerEnter(*otherRef); break;
        case EventKind::TriggerStay: object->SendTriggerStay(*otherRef); break;
        case EventKind::TriggerExit: object->SendTriggerExit(*otherRef); break;
        }
    }
}

} // namespace

// The pairs go without an Exit event being queued for them.
void PhysicsWorld::Impl::DropPairsOf(std::uint64_t colliderId) {
    std::erase_if(pairs, [&](const auto& entry) { return entry.first.a == colliderId || entry.first.b == colliderId; });
}

void PhysicsWorld::Impl::ReportContacts() {
    for (auto& [key, pair] : pairs) {
        // `entered` is left alone: it carries over from earlier steps and tells a Stay from an
        // Enter.
        pair.seen = false;
        pair.asleep = true;
        pair.impulseOnA = {};
        pair.contactsA.clear();
    }
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        // Bullet can keep a manifold while boxes overlap without touching; such a pair stays
        // unseen and so exits below.
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool sleeping = !o0->isActive() && !o1->isActive();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Looked up per point, since the index picks a child of a compound shape and one
            // manifold can thus feed several pairs.
            ColliderRecord* c0 = ColliderOf(o0, pt.m_index0);
            ColliderRecord* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->isTrigger || c1->isTrigger;
            const float distance = pt.getDistance();
            // A trigger needs real touch or overlap. A solid point 0.005 apart counts; at 0.02 it
            // counts only if the solver applied an impulse there.
            if (trigger ? distance > 0.0f : (distance > kContactOffset && pt.getAppliedImpulse() <= 0.0f)) continue;
            if (!CollidersMayTouch(*c0, *c1)) continue;
            // Lower id first, so ids 7 and 3 give the key (3, 7) whichever way round Bullet holds
            // the two bodies.
            const bool swap = c1->id < c0->id;
            ColliderRecord* first = swap ? c1 : c0;
            ColliderRecord* second = swap ? c0 : c1;
            auto [it, inserted] = pairs.try_emplace(PairKey{first->id, second->id});
            ContactPair& pair = it->second;
            if (inserted) {
                pair.a = first->ref;
                pair.b = second->ref;
                pair.idA = first->id;
                pair.idB = second->id;
                pair.trigger = trigger;
                pair.asleep = true;
            }
            pair.seen = true;
            // One manifold with an active object is enough to keep the pair awake.
            if (!sleeping) pair.asleep = false;
            if (trigger) continue;
            // Bullet's normal points from body 1 to body 0: the push on body 0.
            Vector3 normal = FromBt(pt.m_normalWorldOnB);
            // After a swap `first` is body 1, which is pushed the opposite way.
            if (swap) normal = -normal;
            pair.impulseOnA += normal * pt.getAppliedImpulse();
            Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // The two zeros are the collider ids, which MakeSide fills in for each side.
            pair.contactsA.push_back({point, normal, distance, pt.getAppliedImpulse(), 0, 0});
        }
    }

    // Events are gathered before any is sent, so no hook runs while this loop walks and erases
    // from `pairs`.
    std::vector<PairEvent> events;
    for (auto it = pairs.begin(); it != pairs.end();) {
        ContactPair& p = it->second;
        if (!p.seen) {
            events.push_back({p.trigger ? EventKind::TriggerExit : EventKind::Exit, p.a, p.b, p.idA, p.idB, {}, {}});
            it = pairs.erase(it);
            continue;
        }
        // Enter is sent even for a sleeping pair. After that a sleeping solid pair falls silent,
        // while a trigger pair goes on getting Stay.
        if (!p.entered) {
            p.entered = true;
            events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::Enter, p.a, p.b, p.idA, p.idB, p.impulseOnA, p.contactsA});
        } else if (p.trigger) {
            events.push_back({EventKind::TriggerStay, p.a, p.b, p.idA, p.idB, {}, {}});
        } else if (!p.asleep) {
            events.push_back({EventKind::Stay, p.a, p.b, p.idA, p.idB, p.impulseOnA, p.contactsA});
        }
        ++it;
    }
    // Same order every run, whatever the hash map did.
    std::sort(events.begin(), events.end(), [](const PairEvent& x, const PairEvent& y) {
        // A pair yields at most one event per call, so no two events tie.
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });

    reporting = true;
    for (const PairEvent& e : events) {
        // Hooks may destroy or switch off anything: look again before each side.
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b || !a->_record || !b->_record) continue;
        // Both sides are built before either is sent: A's hooks may take away the records read
        // here, and B still gets the values from before them.
        Side sideA = MakeSide(*a->_record, *b->_record, e.impulseOnA, e.contactsA, false);
        Side sideB = MakeSide(*b->_record, *a->_record, -e.impulseOnA, e.contactsA, true);
        Send(sideA, e.kind, *b);
        a = e.a.Get();
        b = e.b.Get();
        // The refs alone are enough here, as `sideB` no longer needs the records.
        if (!a || !b) continue;
        Send(sideB, e.kind, *a);
    }
    reporting = false;
}

} // namespace physics
