/*
 * Exercises an event whose handlers may change its list while it is being raised. Handlers run in
 * the order they were added, and the id that Add returns is what Remove takes. A removal counts at
 * once, even for a raise under way, while an added handler waits for the next raise. An exception
 * from a handler reaches the caller of Invoke and leaves the list usable.
 */
#include "platform/base/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

TEST(Event, AddInvokeRemoveCount) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    EventId a = event.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    EventId b = event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(event.Count(), 2u);
    event.Invoke(1, "x");
    EXPECT_TRUE(event.Remove(a));
    EXPECT_FALSE(event.Remove(a));
    EXPECT_FALSE(event.Remove(12345));
    event.Invoke(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
    EXPECT_EQ(event.Count(), 1u);
    event.Clear();
    EXPECT_EQ(event.Count(), 0u);
    event.Invoke(3, "z");
    EXPECT_EQ(calls.size(), 3u);
    // A null handler is refused: it gets id 0, which no real handler had above, and does not enter
    // the list.
    EXPECT_EQ(event.Add(nullptr), 0u);
    EXPECT_EQ(event.Count(), 0u);
}

// Three handlers h0..h2; h0 does something to the list during the first raise.
// `first` and `second` are the handlers that ran in the first and the next raise.
TEST(Event, ChangesDuringARaise) {
    struct Case {
        const char* name;
        std::function<void(Event<>&, std::vector<EventId>&, std::vector<int>&)> action;
        std::vector<int> first;
        std::vector<int> second;
    };
    std::vector<Case> cases = {
        {"remove a later handler", [](Event<>& e, std::vector<EventId>& ids, std::vector<int>&) { e.Remove(ids[1]); },
         {0, 2}, {0, 2}},
        {"remove itself", [](Event<>& e, std::vector<EventId>& ids, std::vector<int>&) { e.Remove(ids[0]); },
         {0, 1, 2}, {1, 2}},
        {"add a handler", [](Event<>& e, std::vector<EventId>&, std::vector<int>& log) {
             e.Add([&log] { log.push_back(9); });
         },
         {0, 1, 2}, {0, 1, 2, 9}},
        {"clear", [](Event<>& e, std::vector<EventId>&, std::vector<int>&) { e.Clear(); }, {0}, {}},
        {"clear then add", [](Event<>& e, std::vector<EventId>&, std::vector<int>& log) {
             // The new handler is in the list while the first raise is still running, yet only 0
             // is logged; 9 shows up in the second raise.
             e.Clear();
             e.Add([&log] { log.push_back(9); });
         },
         {0}, {9}},
    };
    for (const Case& c : cases) {
        Event<> event;
        std::vector<int> log;
        std::vector<EventId> ids;
        // Limits the action to the first raise, so that the second one shows the settled list.
        bool done = false;
        ids.push_back(event.Add([&] {
            log.push_back(0);
            if (!done) {
                done = true;
                c.action(event, ids, log);
            }
        }));
        ids.push_back(event.Add([&] { log.push_back(1); }));
        ids.push_back(event.Add([&] { log.push_back(2); }));
        event.Invoke();
        EXPECT_EQ(log, c.first) << c.name;
        log.clear();
        event.Invoke();
        EXPECT_EQ(log, c.second) << c.name;
        EXPECT_EQ(event.Count(), c.second.size()) << c.name;
    }
}

TEST(Event, NestedRaiseAndRemovalInside) {
    Event<int> event;
    std::vector<int> log;
    // Declared ahead of the handler, which captures it by reference and reads the id that Add has
    // stored by the time of the raise.
    EventId inner = 0;
    event.Add([&](int depth) {
        log.push_back(depth * 10);
        if (depth == 0) event.Invoke(1);
    });
    inner = event.Add([&](int depth) {
        log.push_back(depth * 10 + 1);
        event.Remove(inner);  // removed in the nested raise: the outer raise must skip it
    });
    event.Invoke(0);
    // The outer raise logs 0 and raises depth 1, which logs 10 and then 11, where the second
    // handler removes itself. Back in the outer raise that handler is gone, so no 1 follows.
    EXPECT_EQ(log, (std::vector<int>{0, 10, 11}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, ThrowingHandlerLeavesTheListUsable) {
    Event<> event;
    int calls = 0;
    EventId bad = event.Add([&] {
        event.Remove(bad);
        throw std::runtime_error("boom");
    });
    event.Add([&] { ++calls; });
    // The exception ends this raise before the counting handler, so the single call counted below
    // comes from the second raise.
    EXPECT_THROW(event.Invoke(), std::runtime_error);
    EXPECT_EQ(event.Count(), 1u);
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kestrel::test
