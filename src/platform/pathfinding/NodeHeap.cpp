/*
 * Keeps a binary heap in an array together with a table from node to heap slot, which is how
 * PushOrDecrease finds an entry without searching. Each change of a slot must update both. Reset
 * has to size the table before nodes are pushed.
 */
#include "platform/pathfinding/NodeHeap.h"

#include <cstring>

namespace kestrel {

std::uint64_t NodeHeap::Key(float f, float h) {
    std::uint32_t fb, hb;
    f = f > 0 ? f : 0.0f;  // also turns -0 into +0
    h = h > 0 ? h : 0.0f;
    std::memcpy(&fb, &f, sizeof fb);
    std::memcpy(&hb, &h, sizeof hb);
    // f fills the high half, so h decides only between equal f.
    return (std::uint64_t(fb) << 32) | hb;
}

void NodeHeap::Reset(int nodeCount) {
    heap_.clear();
    position_.assign(std::size_t(nodeCount), -1);
}

void NodeHeap::Clear() {
    // Resets just the nodes still in the heap, so the cost does not grow with the graph.
    for (const Entry& e : heap_) position_[e.node] = -1;
    heap_.clear();
}

void NodeHeap::PushOrDecrease(int node, float f, float h) {
    Entry e{Key(f, h), node};
    int at = position_[node];
    if (at >= 0) {
        if (!Less(e, heap_[at])) return;
        heap_[at] = e;
        SiftUp(std::size_t(at));
        return;
    }
    heap_.push_back(e);
    position_[node] = int(heap_.size() - 1);
    SiftUp(heap_.size() - 1);
}

int NodeHeap::PopMin() {
    // The heap must not be empty.
    int top = heap_.front().node;
    position_[top] = -1;
    Entry last = heap_.back();
    heap_.pop_back();
    // If the removed entry was the only one, `last` is that entry and must not be put back.
    if (!heap_.empty()) {
        Place(0, last);
        SiftDown(0);
    }
    return top;
}

void NodeHeap::SiftUp(std::size_t i) {
    Entry e = heap_[i];
    while (i > 0) {
        std::size_t parent = (i - 1) / 2;
        if (!Less(e, heap_[parent])) break;
        Place(i, heap_[parent]);
        i = parent;
    }
    Place(i, e);
}

void NodeHeap::SiftDown(std::size_t i) {
    Entry e = heap_[i];
    std::size_t n = heap_.size();
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && Less(heap_[child + 1], heap_[child])) ++child;
        if (!Less(heap_[child], e)) break;
        Place(i, heap_[child]);
        i = child;
    }
    Place(i, e);
}

}  // namespace kestrel
