#include "platform/physics/PhysicsWorld.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldDetail.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

// Triggers: the pairs of overlapping colliders with a trigger on one side, found after each
// step and told as exits, enters and stays.
namespace kestrel {

using physics_detail::ColliderOf;
using physics_detail::QueryFixtures;

std::vector<PhysicsWorld::TriggerPair> PhysicsWorld::FindTriggerPairs() {
    std::vector<TriggerPair> found;
    for (Collider* t : colliders_) {
        if (!t->builtTrigger_ || t->destroying()) continue;
        for (b2Fixture* f : t->fixtures_) {
            QueryFixtures(*world_, f->GetAABB(0), [&](b2Fixture* g) {
                Collider* o = ColliderOf(g);
                if (o == t || o->destroying()) return;
                if (!t->owner_ && !o->owner_) return;  // scenery never triggers scenery
                if (t->owner_ && t->owner_ == o->owner_) return;
                // Trigger-trigger pairs are seen from both sides; keep one.
                if (o->builtTrigger_ && o->physicsId_ < t->physicsId_) return;
                if (!LayersCollide(t->gameObject().layer, o->gameObject().layer)) return;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                   g->GetBody()->GetTransform()))
                    return;
                if (t->physicsId_ < o->physicsId_) {
                    found.push_back({t->physicsId_, o->physicsId_, t, o, false, false});
                } else {
                    found.push_back({o->physicsId_, t->physicsId_, o, t, false, false});
                }
            });
        }
    }
    std::sort(found.begin(), found.end(), [](const TriggerPair& x, const TriggerPair& y) {
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const TriggerPair& x, const TriggerPair& y) { return x.a == y.a && x.b == y.b; }),
        found.end());
    return found;
}

PhysicsWorld::TriggerPair* PhysicsWorld::FindPair(std::uint64_t a, std::uint64_t b) {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(a, b),
                               [](const TriggerPair& p, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                   return std::tie(p.a, p.b) < std::tie(key.first, key.second);
                               });
    if (it == pairs_.end() || it->a != a || it->b != b) return nullptr;
    return &*it;
}

void PhysicsWorld::UpdateTriggers() {
    std::vector<TriggerPair> now = FindTriggerPairs();
    std::vector<TriggerPair> exits, enters, stays;
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < now.size()) {
        const bool takeOld = j == now.size() || (i < pairs_.size() && std::tie(pairs_[i].a, pairs_[i].b) <
                                                                          std::tie(now[j].a, now[j].b));
        const bool takeNew = i == pairs_.size() || (j < now.size() && std::tie(now[j].a, now[j].b) <
                                                                          std::tie(pairs_[i].a, pairs_[i].b));
        if (takeOld) {
            exits.push_back(pairs_[i]);
            ++i;
        } else if (takeNew) {
            enters.push_back(now[j]);
            ++j;
        } else {
            now[j].enteredA = pairs_[i].enteredA;
            now[j].enteredB = pairs_[i].enteredB;
            stays.push_back(now[j]);
            ++i;
            ++j;
        }
    }
    pairs_ = std::move(now);

    // Callbacks may disable colliders (ending their pairs at once) or enable new ones:
    // before each side is told, the pair is looked up again.
    for (const TriggerPair& p : exits) DeliverExit(p);
    for (const TriggerPair& p : enters) {
        for (int side = 0; side < 2; ++side) {
            TriggerPair* live = FindPair(p.a, p.b);
            if (!live) break;
            (side == 0 ? live->enteredA : live->enteredB) = true;
            Deliver(TriggerEvent::Enter, side == 0 ? *p.ca : *p.cb, side == 0 ? *p.cb : *p.ca);
        }
    }
    for (const TriggerPair& p : stays) {
        for (int side = 0; side < 2; ++side) {
            TriggerPair* live = FindPair(p.a, p.b);
            if (!live) break;
            if (side == 0 ? live->enteredA : live->enteredB) {
                Deliver(TriggerEvent::Stay, side == 0 ? *p.ca : *p.cb, side == 0 ? *p.cb : *p.ca);
            }
        }
    }
}

void PhysicsWorld::DeliverExit(const TriggerPair& p) {
    if (p.enteredA) Deliver(TriggerEvent::Exit, *p.ca, *p.cb);
    if (p.enteredB) Deliver(TriggerEvent::Exit, *p.cb, *p.ca);
}

void PhysicsWorld::Deliver(TriggerEvent event, Collider& self, Collider& other) {
    GameObject& object = self.gameObject();
    const std::size_t count = object.componentCount();
    for (std::size_t i = 0; i < count && i < object.componentCount(); ++i) {
        Component& c = object.GetComponentAt(i);
        if (c.destroying()) continue;
        try {
            switch (event) {
                case TriggerEvent::Enter:
                    c.OnTriggerEnter(other);
                    break;
                case TriggerEvent::Stay:
                    c.OnTriggerStay(other);
                    break;
                case TriggerEvent::Exit:
                    c.OnTriggerExit(other);
                    break;
            }
        } catch (const std::exception& e) {
            Log::Error("[ex] {0}", e.what());
        } catch (...) {
            Log::Error("[ex] unknown exception");
        }
    }
}

}  // namespace kestrel
