#pragma once
// Helpers for the physics tests: objects with colliders, and a component that writes the
// trigger messages it receives into a journal.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel::test {

struct TriggerJournal {
    std::vector<std::string> lines;
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

// Writes "<object>.<Enter|Stay|Exit>(<other object>)".
class TriggerLog : public Component {
public:
    explicit TriggerLog(TriggerJournal& journal) : journal_(journal) {}
    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }
    // Runs after the note, for tests that act from inside a callback.
    std::function<void(const std::string& event, Collider& other)> then;

private:
    void Note(const char* event, Collider& other) {
        journal_.lines.push_back(gameObject().name + "." + event + "(" + other.gameObject().name + ")");
        if (then) then(event, other);
    }
    TriggerJournal& journal_;
};

inline GameObject& MakeObject(World& world, const std::string& name, glm::vec3 position, int layer = 0) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    o.layer = layer;
    return o;
}

// A static box wall.
inline BoxCollider& MakeWall(World& world, const std::string& name, glm::vec3 position, glm::vec3 size,
                             int layer = 0) {
    return MakeObject(world, name, position, layer).AddComponent<BoxCollider>(size);
}

// A dynamic (or kinematic) circle body.
inline Rigidbody& MakeBall(World& world, const std::string& name, glm::vec3 position, float radius,
                           bool kinematic = false, bool trigger = false, int layer = 0) {
    GameObject& o = MakeObject(world, name, position, layer);
    o.AddComponent<SphereCollider>(radius).SetTrigger(trigger);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetKinematic(kinematic);
    return rb;
}

// Runs physics steps (one frame of exactly one fixed step each).
inline void StepPhysics(World& world, int steps = 1) {
    for (int i = 0; i < steps; ++i) world.Step(world.time().fixedDeltaTime);
}

inline std::vector<std::string> NamesOf(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (const Collider* c : colliders) names.push_back(c->gameObject().name);
    return names;
}

}  // namespace kestrel::test
