#pragma once
// Binary min-heap of graph nodes keyed by (f, h) with decrease-key, so every node is in
// the open set at most once. Ties on f go to the smaller h (closer to the goal). Keys must
// not be negative.
#include <cstdint>
#include <vector>

namespace kestrel {

class NodeHeap {
public:
    // Sizes the position table for nodes 0 .. nodeCount-1 and empties the heap.
    void Reset(int nodeCount);
    void Clear();

    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    bool Contains(int node) const { return node < int(position_.size()) && position_[node] >= 0; }

    // Adds a node, or lowers the key of one already in the heap (a higher key is ignored).
    void PushOrDecrease(int node, float f, float h);
    int PopMin();

private:
    // (f, h) packed so one integer comparison orders them: the bits of a float of at least
    // 0 compare like the float. Equal keys keep heap order, which is deterministic too.
    struct Entry {
        std::uint64_t key;
        int node;
    };
    static std::uint64_t Key(float f, float h);
    static bool Less(const Entry& a, const Entry& b) { return a.key < b.key; }
    void SiftUp(std::size_t i);
    void SiftDown(std::size_t i);
    void Place(std::size_t i, const Entry& e) {
        heap_[i] = e;
        position_[e.node] = int(i);
    }

    std::vector<Entry> heap_;
    std::vector<int> position_;  // index in heap_, or -1
};

}  // namespace kestrel
