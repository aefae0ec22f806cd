/*
 * Exercises NotificationCenter, a registry of callbacks. Each observer is added under a name, an
 * optional sender value and optionally an owner held only weakly. A post calls the matching
 * observers in the order they were added. The tests fix what removals and additions made inside a
 * callback do to the post in progress, how senders are compared, and that an empty name matches
 * every post. They also check that concurrent posting and registration drop no delivery, and that
 * entries whose owner has died are released.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace fnd;

namespace {

// An empty Object subclass, so two senders are distinct objects of one class; newSender wraps one
// in a Value so it can be posted or observed as a sender.
struct Sender : Object { };

Value newSender()
{
    std::shared_ptr<Object> sender = std::make_shared<Sender>();
    return Value(std::move(sender));
}

}

TEST(NotificationCenterTest, DeliversInOrderOfAdditionAndTakesRemovalsDuringAPostAtOnce)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    // second is 0 until the next addition fills it in; the first callback captures it by
    // reference, so at post time it holds the real token.
    ObserverToken second = 0;
    ObserverToken first = center.addObserverForName("changed", {}, [&](const Notification& n) {
        calls.push_back("first:" + n.userInfo["v"].stringValue());
        center.removeObserver(second); // a later observer of the same post
    });
    second = center.addObserverForName("changed", {}, [&](const Notification&) { calls.push_back("second"); });
    ObserverToken third = 0;
    third = center.addObserverForName("changed", {}, [&](const Notification&) {
        calls.push_back("third");
        center.removeObserver(third); // itself
        center.addObserverForName("changed", {}, [&](const Notification&) { calls.push_back("late"); });
    });
    center.addObserverForName("other", {}, [&](const Notification&) { calls.push_back("other"); });

    // Trace: first runs and removes second, so second is skipped within this same post. third
    // runs, removes itself and adds late, which only joins from the next post. other never fires
    // because its name differs.
    center.postNotificationName("changed", {}, Value::dictionary({ { "v", 1 } }));
    EXPECT_EQ(calls, (std::vector<std::string> { "first:1", "third" }));

    calls.clear();
    // first removes second again, a token already gone, to no effect; third is gone, and late now
    // runs after first.
    center.postNotificationName("changed", {}, Value::dictionary({ { "v", 2 } }));
    EXPECT_EQ(calls, (std::vector<std::string> { "first:2", "late" }));

    calls.clear();
    center.removeObserver(first);
    center.postNotificationName("changed");
    EXPECT_EQ(calls, (std::vector<std::string> { "late" }));
}

TEST(NotificationCenterTest, OwnerTiedObserverEndsWithItsOwner)
{
    NotificationCenter center;
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // The weak_ptr ties the observer to owner's lifetime; once owner is released, later posts skip
    // it.
    center.addObserverForName("tick", {}, std::weak_ptr<const void>(owner), [&](const Notification&) {
        ++calls;
    });
    center.postNotificationName("tick");
    EXPECT_EQ(calls, 1);

    std::weak_ptr<int> weak = owner;
    owner.reset();
    EXPECT_TRUE(weak.expired()); // the centre holds no strong reference to the owner
    center.postNotificationName("tick");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, MatchesSenderByValueAndObjectsByIdentity)
{
    const Value a = newSender();
    const Value b = newSender();
    struct Case {
        const char* what;
        Value observed;
        Value posted;
        bool delivered;
    };
    // An empty observed value accepts any sender. Strings and dictionaries match by content, and 7
    // matches 7.0 across integer and double. Wrapped objects match only by identity, so two
    // objects of the same class differ.
    const Case cases[] = {
        { "any sender, none posted", {}, {}, true },
        { "any sender, string posted", {}, "cart", true },
        { "string equal", "cart", "cart", true },
        { "string different", "cart", "orders", false },
        { "string wanted, none posted", "cart", {}, false },
        { "number equal across types", 7, 7.0, true },
        { "same object", a, a, true },
        { "other object of same class", a, b, false },
        { "dictionary equal", Value::dictionary({ { "id", 1 } }), Value::dictionary({ { "id", 1 } }), true },
    };
    for (auto& c : cases) {
        // A fresh centre per case keeps one case's observer from counting another case's post.
        NotificationCenter center;
        int calls = 0;
        center.addObserverForName("n", c.observed, [&](const Notification&) { ++calls; });
        center.postNotificationName("n", c.posted);
        EXPECT_EQ(calls, c.delivered ? 1 : 0) << c.what;
    }
}

TEST(NotificationCenterTest, EmptyNameObservesEveryName)
{
    NotificationCenter center;
    std::vector<std::string> names;
    center.addObserverForName("", {}, [&](const Notification& n) { names.push_back(n.name); });
    center.postNotificationName("a");
    center.postNotification({ "b", {}, {} });
    EXPECT_EQ(names, (std::vector<std::string> { "a", "b" }));
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrationsLoseNothing)
{
    NotificationCenter center;
    std::atomic<int> delivered { 0 };
    center.addObserverForName("ping", {}, [&](const Notification&) { ++delivered; });

    constexpr int posters = 4;
    constexpr int postsEach = 500;
    std::atomic<bool> stop { false };
    // churn keeps adding and removing a second observer while the posts run, so the registry
    // changes under the posters; only the first observer counts deliveries.
    std::thread churn([&] {
        while (!stop) {
            auto token = center.addObserverForName("ping", {}, [](const Notification&) { });
            center.removeObserver(token);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < posters; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < postsEach; ++i)
                center.postNotificationName("ping");
        });
    }
    for (auto& t : threads)
        t.join();
    stop = true;
    churn.join();
    // 4 posters times 500 posts each gives 2000 deliveries expected at the counting observer.
    EXPECT_EQ(delivered.load(), posters * postsEach);
}

TEST(NotificationCenterTest, RemovalAmongManyKeepsTheOthersInOrderAndReleasesBlocks)
{
    NotificationCenter center;
    std::vector<int> calls;
    std::vector<ObserverToken> tokens;
    for (int i = 0; i < 200; ++i)
        tokens.push_back(center.addObserverForName("n", {}, [&calls, i](const Notification&) { calls.push_back(i); }));
    // Removes tokens 0, 3, 6 up to 198, which is 67 of the 200; the other 133 must still run in
    // their original order.
    for (int i = 0; i < 200; i += 3)
        center.removeObserver(tokens[i]);
    center.removeObserver(tokens[0]); // twice
    center.removeObserver(987654);    // never issued
    center.postNotificationName("n");
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
        if (i % 3 != 0)
            expected.push_back(i);
    }
    EXPECT_EQ(calls, expected);

    // Blocks of observers whose owner is gone are let go as more observers come, posts or not.
    auto captured = std::make_shared<int>(0);
    {
        std::vector<std::shared_ptr<int>> owners;
        for (int i = 0; i < 50; ++i) {
            owners.push_back(std::make_shared<int>(i));
            center.addObserverForName("m", {}, std::weak_ptr<const void>(owners.back()), [captured](const Notification&) { });
        }
        // Each of the 50 observers holds a copy of captured, and the local one makes 51.
        EXPECT_EQ(captured.use_count(), 51);
    }
    // The earlier owners die at the end of the block. Adding 400 more observers, with no post in
    // between, must release the dead entries and their lambdas, leaving only the local reference.
    std::vector<std::shared_ptr<int>> laterOwners;
    for (int i = 0; i < 400; ++i) {
        laterOwners.push_back(std::make_shared<int>(i));
        center.addObserverForName("m", {}, std::weak_ptr<const void>(laterOwners.back()), [](const Notification&) { });
    }
    EXPECT_EQ(captured.use_count(), 1);
}
