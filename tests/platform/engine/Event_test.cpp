/*
 * Checks what an event does when handlers are added or removed while it is being raised, and what
 * unsubscribing reports for an id it does not hold.
 */
#include "platform/engine/Event.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EventTest, UnsubscribingOneHandlerInsideARaiseLeavesTheOthers) {
    engine::Event<int> event;
    std::vector<int> calls;
    // Declared before the first handler, which captures it by reference. The real id is filled in
    // below, before the first raise.
    engine::Event<int>::Id second = 0;
    event.Subscribe([&](int v) {
        calls.push_back(1 * 10 + v);
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&](int v) { calls.push_back(2 * 10 + v); });
    event.Subscribe([&](int v) { calls.push_back(3 * 10 + v); });
    event.Raise(1);
    // Each handler records ten times its own number plus the value, so 11 and 31 mean that
    // handlers one and three ran and 21 was skipped.
    EXPECT_EQ(calls, (std::vector<int>{11, 31}));
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<int>{12, 32}));
}

TEST(EventTest, UnsubscribeByUnknownIdRemovesNothing) {
    engine::Event<> event;
    int n = 0;
    auto id = event.Subscribe([&] { ++n; });
    EXPECT_FALSE(event.Unsubscribe(id + 100));
    EXPECT_TRUE(event.Unsubscribe(id));
    EXPECT_FALSE(event.Unsubscribe(id));
    event.Raise();
    EXPECT_EQ(n, 0);
}

TEST(EventTest, SubscribingDuringARaiseTakesEffectNextRaise) {
    engine::Event<> event;
    int late = 0;
    event.Subscribe([&] { event.Subscribe([&] { ++late; }); });
    event.Raise();
    EXPECT_EQ(late, 0);
    event.Raise();
    // The second raise adds another late handler as well, but that one waits in turn, so the count
    // is 1 and not 2.
    EXPECT_EQ(late, 1);
}

} // namespace
