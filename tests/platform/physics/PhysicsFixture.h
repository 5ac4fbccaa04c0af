/*
 * Supplies the scene builders and the event recorder that the physics tests share. A test derives
 * from PhysicsTest, creates objects with the builders, adds a HookRecorder to those it watches and
 * advances time with Steps; the engine then calls the recorder's hooks, which copy the details
 * into a list the test reads. Layers are static and so are reset for each test, while the world
 * belongs to the fixture object.
 */
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

using engine::GameObject;
using engine::Vector3;

// Every collision and trigger hook an object receives, in order.
class HookRecorder : public engine::Script {
public:
    // A copy of what a hook was given, kept for after the call has ended. Trigger events fill only
    // `kind` and `other`; the remaining fields keep their defaults.
    struct Event {
        std::string kind;   // "enter", "stay", "exit", "trigger enter", "trigger stay", "trigger exit"
        std::string other;  // the other collider's object
        Vector3 impulse;
        Vector3 relativeVelocity;
        std::size_t contacts = 0;
        Vector3 firstNormal;
        bool otherHasBody = false;
        float firstImpulse = 0.0f;
        int thisColliderId = 0, otherColliderId = 0;
    };
    std::vector<Event> events;
    // Runs after an event is recorded (to destroy things from inside a hook).
    std::function<void(const Event&)> after;

    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    // The pointer leads into `events`, so a later event can invalidate it when the vector grows.
    // Read what is needed before stepping again, and expect null when no such event was recorded.
    const Event* First(const std::string& kind) const {
        for (const auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }

protected:
    void OnCollisionEnter(const engine::Collision& c) override { Add("enter", c); }
    void OnCollisionStay(const engine::Collision& c) override { Add("stay", c); }
    void OnCollisionExit(const engine::Collision& c) override { Add("exit", c); }
    void OnTriggerEnter(engine::Component& other) override { AddTrigger("trigger enter", other); }
    void OnTriggerStay(engine::Component& other) override { AddTrigger("trigger stay", other); }
    void OnTriggerExit(engine::Component& other) override { AddTrigger("trigger exit", other); }

private:
    void Add(const std::string& kind, const engine::Collision& c) {
        // These values fill Event in the order its fields are declared, up to `otherHasBody`, so
        // reordering the struct would mix them up. A missing object is recorded as "?", and a
        // collision without contacts gets a zero normal.
        Event e{kind, c.gameObject ? c.gameObject->name() : "?", c.impulse, c.relativeVelocity, c.contacts.size(),
                c.contacts.empty() ? Vector3{} : c.contacts.front().normal, static_cast<bool>(c.rigidbody)};
        // front() must not be called on an empty vector, so without contacts the impulse and both
        // ids stay 0.
        if (!c.contacts.empty()) {
            e.firstImpulse = c.contacts.front().impulse;
            e.thisColliderId = c.contacts.front().thisColliderId;
            e.otherColliderId = c.contacts.front().otherColliderId;
        }
        Record(e);
    }
    void AddTrigger(const std::string& kind, engine::Component& other) {
        Event e;
        e.kind = kind;
        e.other = other.gameObject().name();
        Record(e);
    }
    void Record(const Event& e) {
        events.push_back(e);
        // The event is stored first, so Count already includes it inside the callback. The call
        // comes last because the callback may destroy this recorder's object, after which no
        // member is read here.
        if (after) after(events.back());
    }
};

// A fresh engine and physics world per test; one frame of 0.02 s is one physics step.
class PhysicsTest : public testing_support::EngineTest {
protected:
    PhysicsTest() { physics::Layers::Reset(); }

    // One second of simulated time is 50 steps.
    void Steps(int n) { Frames(n, 0.02f); }

    // A static box whose top face is at `top` (y), centred on x/z.
    GameObject& Ground(float top = 0.0f, Vector3 size = {20, 1, 20}, const std::string& name = "Ground") {
        GameObject& g = engine->CreateObject(name);
        // The box is placed by its centre, so it is lowered by half its height: top 0 and height 1
        // give a centre at y -0.5. It gets no Rigidbody and therefore stays put.
        g.transform().SetPosition({0, top - size.y * 0.5f, 0});
        g.AddComponent<physics::BoxCollider>(Vector3{}, size);
        return g;
    }
    // The position is the ball's centre, so a ball at rest on Ground() stands at a height equal to
    // its radius.
    GameObject& Ball(Vector3 position, float radius = 0.5f, float massKg = 1.0f, const std::string& name = "Ball") {
        GameObject& b = engine->CreateObject(name);
        b.transform().SetPosition(position);
        b.AddComponent<physics::SphereCollider>(radius);
        b.AddComponent<physics::Rigidbody>(massKg);
        return b;
    }
    GameObject& StaticBox(Vector3 position, Vector3 size, const std::string& name, int layer = 0) {
        GameObject& o = engine->CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        o.AddComponent<physics::BoxCollider>(Vector3{}, size);
        return o;
    }

    // As a member it is built after the EngineTest base and destroyed before it, so the world's
    // lifetime lies within that of the base.
    physics::PhysicsWorld world;
};

} // namespace physics_test
