#pragma once
// Multicast callback list.
//
// What may change while Invoke runs (from inside a handler):
// - Remove(id): a handler removed before its turn is not called in this raise.
// - Add(fn): the new handler is first called by the next raise.
// - Clear(): no further handler is called in this raise.
// - Invoke again (nesting): the inner raise sees the list as it is at that moment.
// Handlers are only erased once the outermost raise has finished, so a handler may
// remove itself safely. An exception from a handler ends the raise and propagates.
// The event itself must outlive any raise in progress.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrel {

using EventId = std::uint64_t;  // 0 is never handed out

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // Adds a handler; an empty function is ignored and returns 0.
    EventId Add(Handler handler) {
        if (!handler) return 0;
        EventId id = nextId_++;
        entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(handler), true}));
        ++live_;
        return id;
    }

    // Removes a handler; false when the id is unknown or already removed.
    bool Remove(EventId id) {
        for (auto& e : entries_) {
            if (e->id == id && e->live) {
                e->live = false;
                --live_;
                Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& e : entries_) e->live = false;
        live_ = 0;
        Compact();
    }

    void Invoke(Args... args) {
        std::size_t end = entries_.size();  // handlers added during this raise are not called
        Depth guard(*this);
        for (std::size_t i = 0; i < end && i < entries_.size(); ++i) {
            // Entries live on the heap and are not erased during a raise, so this
            // reference survives handlers that add (and so grow the vector).
            Entry& e = *entries_[i];
            if (e.live) e.handler(args...);
        }
    }

    std::size_t Count() const { return live_; }
    bool Empty() const { return live_ == 0; }

private:
    struct Entry {
        EventId id;
        Handler handler;
        bool live;
    };

    struct Depth {
        explicit Depth(Event& e) : event(e) { ++event.depth_; }
        ~Depth() {
            --event.depth_;
            event.Compact();
        }
        Event& event;
    };

    void Compact() {
        if (depth_ > 0 || live_ == entries_.size()) return;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->live; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::size_t live_ = 0;
    int depth_ = 0;
    EventId nextId_ = 1;
};

}  // namespace kestrel
