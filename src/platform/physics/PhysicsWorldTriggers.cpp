/*
 * Finds overlapping trigger pairs with a sweep along x and turns the change since the last step
 * into callbacks. UpdateTriggers drives it: FindTriggerPairs refreshes the sorted fixture list and
 * returns collider pairs in id order, a merge with pairs_ splits them into exits, enters and
 * stays, and Deliver calls the components. pairs_ must stay sorted by (a, b), since the merge and
 * FindPair both depend on it. Callbacks may change pairs_ during the telling, so each enter or
 * stay is looked up again before each side hears of it.
 */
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

using physics_detail::kSweepSlack;

// Brings sweep_ up to date, in order of minX. A changed collider set rebuilds it from colliders_,
// gone and added fixtures are patched in, and with nothing flagged the boxes of the last call are
// kept.
void PhysicsWorld::RefreshSweep() {
    const auto byMinX = [](const SweepEntry& x, const SweepEntry& y) { return x.minX < y.minX; };
    const auto fill = [](SweepEntry& e) {
        // Child 0 is the whole shape for a circle, polygon or edge; b2TestOverlap is asked about
        // child 0 as well.
        const b2AABB& box = e.fixture->GetAABB(0);
        e.minX = box.lowerBound.x;
        e.maxX = box.upperBound.x;
        e.minY = box.lowerBound.y;
        e.maxY = box.upperBound.y;
    };
    bool reordered = false;
    if (sweepChanged_) {
        sweep_.clear();
        for (Collider* c : colliders_) {
            for (b2Fixture* f : c->fixtures_) {
                sweep_.push_back({0, 0, 0, 0, c, f});
                fill(sweep_.back());
            }
        }
        std::sort(sweep_.begin(), sweep_.end(), byMinX);
        reordered = true;
        // The rebuild read colliders_ directly, so waiting patches are dropped; left in, they
        // would add fixtures a second time on a later call.
        sweepGone_.clear();
        sweepAdded_.clear();
    } else if (sweepMoved_ || !sweepGone_.empty() || !sweepAdded_.empty()) {
        // Gone fixtures are matched by address alone and must leave before fill reads through the
        // pointers. They also leave before the added ones come in, so a new fixture at a reused
        // address is not erased with the old one.
        if (!sweepGone_.empty()) {
            std::erase_if(sweep_, [this](const SweepEntry& e) {
                return std::find(sweepGone_.begin(), sweepGone_.end(), e.fixture) != sweepGone_.end();
            });
            sweepGone_.clear();
            reordered = true;
        }
        if (!sweepAdded_.empty()) {
            sweep_.insert(sweep_.end(), sweepAdded_.begin(), sweepAdded_.end());
            sweepAdded_.clear();
            reordered = true;
        }
        // Moved a little (or patched) since the last refresh: an insertion sort puts the list back
        // in order.
        for (SweepEntry& e : sweep_) fill(e);
        for (std::size_t i = 1; i < sweep_.size(); ++i) {
            if (!byMinX(sweep_[i], sweep_[i - 1])) continue;
            // With minX 1, 4, 3 the 3 is lifted out, the 4 moves one place right and the 1 stops
            // the shift, giving 1, 3, 4.
            SweepEntry moving = sweep_[i];
            std::size_t j = i;
            for (; j > 0 && byMinX(moving, sweep_[j - 1]); --j) sweep_[j] = sweep_[j - 1];
            sweep_[j] = moving;
            reordered = true;
        }
    }
    sweepChanged_ = sweepMoved_ = false;
    // nextCarried_ holds positions in sweep_, so it is out of date once entries move.
    if (reordered) carriedStale_ = true;
}

void PhysicsWorld::IndexLayers() {
    layersStale_ = false;
    for (auto& list : byLayer_) list.clear();
    for (Collider* c : colliders_) {
        // Filed by builtLayer_, not by the object's present layer; -1 or 32 goes into no list.
        const int layer = c->builtLayer_;
        if (layer >= 0 && layer < 32) byLayer_[layer].push_back(c);  // others are in no mask
    }
}

// Returns each overlapping pair of colliders once, the lower id in a, with both entered flags
// false; UpdateTriggers carries the flags over for pairs that go on.
std::vector<PhysicsWorld::TriggerPair> PhysicsWorld::FindTriggerPairs() {
    std::vector<TriggerPair> found;
    found.reserve(pairs_.size() + 16);
    RefreshSweep();
    const auto n = static_cast<std::uint32_t>(sweep_.size());
    if (carriedStale_) {
        carriedStale_ = false;
        // nextCarried_[i] is the first position at or after i whose collider has an owner_, or n
        // if there is none. It is filled from the back because an entry may copy the one after it.
        // With four fixtures and owners at 1 and 3 it reads 1, 1, 3, 3, 4; the extra entry lets
        // the last fixture look up i + 1.
        nextCarried_.assign(n + 1, n);
        for (std::uint32_t i = n; i-- > 0;) {
            nextCarried_[i] = sweep_[i].collider->owner_ ? i : nextCarried_[i + 1];
        }
    }
    // Every pair of boxes that meet, once; a pair needs a trigger on one side and a Rigidbody on
    // one side, so scenery looks only at the carried fixtures ahead of it. The trigger (of two,
    // the earlier one) is the side the shapes are tested from.
    for (std::uint32_t i = 0; i < n; ++i) {
        const SweepEntry& x = sweep_[i];
        const float maxX = x.maxX + kSweepSlack;
        const bool xCarried = x.collider->owner_ != nullptr;
        // The list is in order of minX, so the first box starting beyond maxX ends the search for
        // x.
        for (std::uint32_t j = xCarried ? i + 1 : nextCarried_[i + 1]; j < n && sweep_[j].minX <= maxX;
             j = xCarried ? j + 1 : nextCarried_[j + 1]) {
            const SweepEntry& y = sweep_[j];
            if (y.minY > x.maxY + kSweepSlack || y.maxY < x.minY - kSweepSlack ||
                y.maxX < x.minX - kSweepSlack)
                continue;
            if (x.collider == y.collider) continue;
            const bool xTrigger = x.collider->builtTrigger_, yTrigger = y.collider->builtTrigger_;
            if (!xTrigger && !yTrigger) continue;
            // Of two triggers with ids 7 and 3, the one with id 3 is tested from, whichever comes
            // first in the sweep.
            const bool xSide = xTrigger && (!yTrigger || x.collider->physicsId_ < y.collider->physicsId_);
            const SweepEntry& te = xSide ? x : y;
            const SweepEntry& oe = xSide ? y : x;
            Collider* t = te.collider;
            Collider* o = oe.collider;
            if (t->destroying() || o->destroying()) continue;
            if (!t->owner_ && !o->owner_) continue;  // scenery never triggers scenery
            // Colliders carried by the same body do not trigger each other.
            if (t->owner_ && t->owner_ == o->owner_) continue;
            if (!LayersCollide(t->gameObject().layer, o->gameObject().layer)) continue;
            b2Fixture* f = te.fixture;
            b2Fixture* g = oe.fixture;
            const b2Transform& xf = f->GetBody()->GetTransform();
            const b2Transform& xg = g->GetBody()->GetTransform();
            // A true from SurelyOverlap settles the pair; otherwise Box2D's own overlap test
            // decides.
            if (!physics_detail::SurelyOverlap(*f->GetShape(), xf, *g->GetShape(), xg) &&
                !b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xf, xg))
                continue;
            if (t->physicsId_ < o->physicsId_) {
                found.push_back({t->physicsId_, o->physicsId_, t, o, false, false});
            } else {
                found.push_back({o->physicsId_, t->physicsId_, o, t, false, false});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const TriggerPair& x, const TriggerPair& y) {
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    // Colliders with several fixtures are found once per overlapping fixture pair, so two with two
    // fixtures each can appear four times. unique drops only neighbours, which is why the sort
    // comes first.
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const TriggerPair& x, const TriggerPair& y) { return x.a == y.a && x.b == y.b; }),
        found.end());
    return found;
}

// Binary search for the exact key, lower id first: a pair stored as (2, 5) is not found as (5, 2).
// The pointer goes into pairs_ and holds only until that vector changes.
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
    // Enters and stays are kept as positions in the new pairs_.
    std::vector<TriggerPair> exits;
    std::vector<std::uint32_t> enters, stays;
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < now.size()) {
        // Merges two sorted lists. Old (1,2), (1,5) against new (1,5), (2,3) gives exit (1,2),
        // stay (1,5) and enter (2,3). An exhausted list leaves the rest to the other.
        const bool takeOld = j == now.size() || (i < pairs_.size() && std::tie(pairs_[i].a, pairs_[i].b) <
                                                                          std::tie(now[j].a, now[j].b));
        const bool takeNew = i == pairs_.size() || (j < now.size() && std::tie(now[j].a, now[j].b) <
                                                                          std::tie(pairs_[i].a, pairs_[i].b));
        if (takeOld) {
            exits.push_back(pairs_[i]);
            ++i;
        } else if (takeNew) {
            enters.push_back(static_cast<std::uint32_t>(j));
            ++j;
        } else {
            // The new pair starts with clear flags; without this copy a continuing pair would get
            // no Stay and, later, no Exit.
            now[j].enteredA = pairs_[i].enteredA;
            now[j].enteredB = pairs_[i].enteredB;
            stays.push_back(static_cast<std::uint32_t>(j));
            ++i;
            ++j;
        }
    }
    // Replaced before any callback runs, so callbacks act on the new list and the positions in
    // enters and stays are valid in it.
    pairs_ = std::move(now);
    // Copies of the pairs, as callbacks may change pairs_.
    std::vector<TriggerPair> told;
    told.reserve(enters.size() + stays.size());
    for (std::uint32_t k : enters) told.push_back(pairs_[k]);
    for (std::uint32_t k : stays) told.push_back(pairs_[k]);

    // Callbacks may disable colliders (ending their pairs at once) or enable new ones:
    // before each side is told, the pair is looked up again (where it was, while no pair
    // has gone since).
    const std::uint64_t edits = pairEdits_;
    const auto live = [&](const TriggerPair& p, std::uint32_t at) -> TriggerPair* {
        return pairEdits_ == edits ? &pairs_[at] : FindPair(p.a, p.b);
    };
    for (const TriggerPair& p : exits) DeliverExit(p);
    for (std::size_t k = 0; k < enters.size(); ++k) {
        const TriggerPair& p = told[k];
        for (int side = 0; side < 2; ++side) {
            TriggerPair* pair = live(p, enters[k]);
            // The first side's callback may have ended the pair; the second side then hears no
            // Enter. The flag is set ahead of the call, so a pair ended inside the callback
            // already shows that this side was told.
            if (!pair) break;
            (side == 0 ? pair->enteredA : pair->enteredB) = true;
            Deliver(TriggerEvent::Enter, side == 0 ? *p.ca : *p.cb, side == 0 ? *p.cb : *p.ca);
        }
    }
    for (std::size_t k = 0; k < stays.size(); ++k) {
        const TriggerPair& p = told[enters.size() + k];
        for (int side = 0; side < 2; ++side) {
            TriggerPair* pair = live(p, stays[k]);
            if (!pair) break;
            // The flags in told were copied before the callbacks ran, so the live pair is asked.
            if (side == 0 ? pair->enteredA : pair->enteredB) {
                Deliver(TriggerEvent::Stay, side == 0 ? *p.ca : *p.cb, side == 0 ? *p.cb : *p.ca);
            }
        }
    }
}

// A side that was never told Enter gets no Exit.
void PhysicsWorld::DeliverExit(const TriggerPair& p) {
    if (p.enteredA) Deliver(TriggerEvent::Exit, *p.ca, *p.cb);
    if (p.enteredB) Deliver(TriggerEvent::Exit, *p.cb, *p.ca);
}

void PhysicsWorld::Deliver(TriggerEvent event, Collider& self, Collider& other) {
    // Components added by a callback hear from the next step on; none goes before the frame ends.
    const std::vector<Component*>& takers = self.gameObject().triggerTakers();
    // The count is fixed up front to leave out components appended during the loop, and size() is
    // checked again in case the list shrinks.
    const std::size_t count = takers.size();
    for (std::size_t i = 0; i < count && i < takers.size(); ++i) {
        Component& c = *takers[i];
        if (c.destroying()) continue;
        // An exception is logged and ends only that component's call; the remaining takers and
        // pairs still get theirs.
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
