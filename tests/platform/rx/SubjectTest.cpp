/*
 * Checks the rx subjects through the record helper, which subscribes to a signal and keeps the
 * values, completion and error it sees. One table runs the plain, replay and behaviour subjects
 * through the same sends, so only what a late subscriber gets differs. The other tests cover
 * errors and disposal, sends from several threads, and sendAll.
 */
#include "Recorder.h"

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Subject.h"

#include <gtest/gtest.h>

#include <thread>

using namespace rx;

TEST(Subject, PlainReplayAndBehaviourDifferInWhatLateSubscribersSee)
{
    struct Case {
        const char* name;
        std::shared_ptr<Subject<int>> subject;
        // For the replay of 2 only the last two values are kept, and a behaviour subject hands
        // over just its current value.
        std::vector<int> lateSees; // after 1, 2, 3 were sent
    };
    Case cases[] = {
        { "plain", Subject<int>::create(), {} },
        { "replay unlimited", ReplaySubject<int>::create(), { 1, 2, 3 } },
        { "replay 2", ReplaySubject<int>::create(2), { 2, 3 } },
        { "behaviour", BehaviorSubject<int>::create(0), { 3 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto early = record(c.subject->signal());
        for (int v : { 1, 2, 3 })
            c.subject->sendNext(v);
        auto late = record(c.subject->signal());
        EXPECT_EQ(late->values, c.lateSees);
        c.subject->sendNext(4);
        c.subject->sendCompleted();
        // This send comes after completion, so it must be dropped: early and late both still end
        // on 4, and afterEnd gets only the completion.
        c.subject->sendNext(5);
        auto afterEnd = record(c.subject->signal());
        EXPECT_EQ(early->values.back(), 4);
        EXPECT_EQ(late->values.back(), 4);
        EXPECT_TRUE(early->completed());
        EXPECT_TRUE(late->completed());
        EXPECT_TRUE(afterEnd->completed());
    }
    auto behaviour = BehaviorSubject<int>::create(7);
    // A new subscriber to a behaviour subject gets its starting value at once, and value() follows
    // the latest sendNext.
    EXPECT_EQ(record(behaviour->signal())->values, std::vector<int> { 7 });
    behaviour->sendNext(8);
    EXPECT_EQ(behaviour->value(), 8);
}

TEST(Subject, ErrorReachesCurrentAndLaterSubscribersAndDisposedOnesHearNothing)
{
    auto subject = ReplaySubject<int>::create(1);
    auto stays = record(subject->signal());
    auto leaves = record(subject->signal());
    subject->sendNext(1);
    // Disposed after seeing 1, so this recorder must get neither 2 nor the error.
    leaves->disposable->dispose();
    subject->sendNext(2);
    subject->sendError(testError());
    // The buffer of 1 holds only 2 by now, so this subscriber gets 2 and then the stored error.
    auto late = record(subject->signal());
    EXPECT_EQ(stays->values, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(leaves->values, std::vector<int> { 1 });
    EXPECT_FALSE(leaves->error);
    EXPECT_TRUE(stays->error);
    EXPECT_EQ(late->values, std::vector<int> { 2 });
    EXPECT_TRUE(late->error);
}

TEST(Subject, SendsFromManyThreadsAreSerialised)
{
    auto subject = Subject<int>::create();
    int total = 0; // plain int: serialised delivery keeps this race-free
    int inside = 0;
    int overlaps = 0;
    auto d = subject->signal().subscribeNext([&](int v) {
        // inside counts callbacks running at the same time, so a value above 1 means two
        // deliveries overlapped.
        if (++inside > 1)
            ++overlaps;
        total += v;
        --inside;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([subject] {
            for (int i = 0; i < 1000; ++i)
                subject->sendNext(1);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(total, 4000);
    EXPECT_EQ(overlaps, 0);
}

TEST(Subject, SendAllFeedsASignalIntoTheSubject)
{
    auto subject = ReplaySubject<int>::create();
    // just(3) sends 3 and then completes, and the replay subject stores both for later
    // subscribers.
    subject->sendAll(Signal<int>::just(3));
    auto r = record(subject->signal());
    EXPECT_EQ(r->values, std::vector<int> { 3 });
    EXPECT_TRUE(r->completed());
}
