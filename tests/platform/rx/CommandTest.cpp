/*
 * Tests rx::Command: a block maps each input to a work Signal, execute starts it, and the command
 * reports through executing, enabled, errors and executionSignals. Each test builds a Command,
 * subscribes or records its outputs, drives the work through Subjects, and checks the order of
 * what arrives. Other tests cover refusal when disabled or already running, errors sent as values
 * while executions complete, delivery on the main thread when executing or releasing from another
 * thread, and what releasing the command ends.
 */
#include "Recorder.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/rx/Command.h"
#include "platform/rx/Errors.h"
#include "platform/rx/Subject.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace rx;

namespace {

class CommandTest : public VirtualClockFixture { };

}

// The logs fix the order: executing and enabled change, then the block runs, then executionSignals
// hands out the execution, and only then is the work subscribed, so no execution subscriber misses
// a value.
TEST_F(CommandTest, StateChangesAndTheExecutionComeBeforeTheWorkStarts)
{
    std::vector<std::string> log;
    // Set only inside the work's subscription, so it is null until execute has subscribed the
    // work; the sendNext further down depends on that.
    std::shared_ptr<Subject<int>> work;
    auto command = Command<int, int>::create([&](const int& input) {
        log.push_back("block " + std::to_string(input));
        return Signal<int>::create([&](Subscriber<int> s) {
            log.push_back("work subscribed");
            work = Subject<int>::create();
            return work->signal().subscribe(s);
        });
    });
    command->executing().subscribeNext([&](bool v) { log.push_back(v ? "executing YES" : "executing NO"); });
    command->enabled().subscribeNext([&](bool v) { log.push_back(v ? "enabled YES" : "enabled NO"); });
    command->executionSignals().subscribeNext([&](const Signal<int>& execution) {
        log.push_back("execution");
        execution.subscribe([&](int v) { log.push_back("value " + std::to_string(v)); }, {},
            [&] { log.push_back("execution completed"); });
    });
    // Subscribing to executing and enabled gives their current values at once.
    EXPECT_EQ(log, (std::vector<std::string> { "executing NO", "enabled YES" }));
    log.clear();

    auto result = command->execute(3);
    EXPECT_EQ(log, (std::vector<std::string> { "executing YES", "enabled NO", "block 3", "execution", "work subscribed" }));
    EXPECT_TRUE(command->isExecuting());
    EXPECT_FALSE(command->isEnabled());
    log.clear();

    // The completion handler checks isExecuting, and the expected log shows the command is already
    // idle by then: executing NO and enabled YES come before the caller's completion.
    result.subscribe([&](int v) { log.push_back("caller value " + std::to_string(v)); }, {}, [&] {
        log.push_back(command->isExecuting() ? "caller completed while executing" : "caller completed");
    });
    work->sendNext(8);
    work->sendCompleted();
    EXPECT_EQ(log, (std::vector<std::string> { "value 8", "caller value 8", "executing NO", "enabled YES",
                       "execution completed", "caller completed" }));

    // The execution is hot and replayed: a late subscriber gets the whole outcome, the work ran once.
    auto late = record(result);
    // Recording after completion still yields the value and the completion, so the result replays
    // its outcome.
    EXPECT_EQ(late->values, std::vector<int> { 8 });
    EXPECT_TRUE(late->completed());
}

TEST_F(CommandTest, RefusesToExecuteWhileRunningOrDisabledAndRunsNothing)
{
    int blocks = 0;
    auto enabled = Subject<bool>::create();
    auto work = Subject<fnd::Value>::create();
    auto command = Command<>::create(enabled->signal(), [&](const fnd::Value&) {
        ++blocks;
        return work->signal();
    });
    EXPECT_TRUE(command->isEnabled()) << "enabled until the enabling Signal says otherwise";

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool refused;
    };
    // The cases run in order and build on one another: "while running" is refused because "enabled
    // again" started an execution whose work never ends, and "concurrency allowed" then starts a
    // second one alongside it.
    Case cases[] = {
        { "disabled", [&] { enabled->sendNext(false); }, true },
        { "enabled again", [&] { enabled->sendNext(true); }, false },
        { "while running", [] { }, true },
        { "concurrency allowed", [&] { command->setAllowsConcurrentExecution(true); }, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        int before = blocks;
        auto r = record(command->execute());
        if (c.refused) {
            ASSERT_TRUE(r->error);
            EXPECT_TRUE(isCommandNotEnabledError(*r->error));
            EXPECT_EQ(r->error->domain(), "RACCommandErrorDomain");
            EXPECT_EQ(r->error->code(), 1);
            // An unchanged count shows a refused execute never calls the block.
            EXPECT_EQ(blocks, before);
        } else {
            EXPECT_FALSE(r->error);
            EXPECT_EQ(blocks, before + 1);
        }
    }
    // Recorded while both executions run, so the first value is the current true.
    auto executing = record(command->executing());
    // Both executions subscribed the same Subject, so one completion ends both, and executing
    // turns false only once.
    work->sendCompleted(); // ends both running executions
    EXPECT_EQ(executing->values, (std::vector<bool> { true, false }));
    EXPECT_FALSE(command->isExecuting());
}

TEST_F(CommandTest, ErrorsArriveAsValuesAndExecutionSignalsCarryNoErrors)
{
    auto command = Command<fnd::Value, fnd::Value>::create([](const fnd::Value&) {
        return Signal<fnd::Value>::error(testError(42));
    });
    auto errors = record(command->errors());
    auto inner = std::make_shared<std::vector<std::shared_ptr<Recorder<fnd::Value>>>>();
    command->executionSignals().subscribeNext([inner](const Signal<fnd::Value>& s) { inner->push_back(record(s)); });

    std::vector<bool> executingWhenErrorSeen;
    // The handler finds isExecuting false, so the error is sent after the command goes idle and
    // could execute again from there.
    command->errors().subscribeNext([&](const fnd::Error&) { executingWhenErrorSeen.push_back(command->isExecuting()); });
    auto result = record(command->execute());
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code(), 42);
    ASSERT_EQ(errors->values.size(), 1u);
    EXPECT_EQ(errors->values[0].code(), 42);
    // A failure does not end errors, which is why the second run below adds another value.
    EXPECT_FALSE(errors->ended());
    EXPECT_EQ(executingWhenErrorSeen, std::vector<bool> { false }) << "a retry from the error handler is allowed";
    ASSERT_EQ(inner->size(), 1u);
    // The execution signal completes rather than failing; the error goes only to errors and the
    // caller's result.
    EXPECT_TRUE((*inner)[0]->completed());
    EXPECT_FALSE((*inner)[0]->error);

    // A second run after a failure is allowed.
    record(command->execute());
    EXPECT_EQ(errors->values.size(), 2u);
}

TEST_F(CommandTest, ExecutedOffTheMainThreadItsOutputsArriveOnTheMainThread)
{
    auto command = Command<int, int>::create([](const int& v) {
        if (v < 0)
            return Signal<int>::error(testError());
        return Signal<int>::just(v);
    });
    std::vector<bool> errorsOnMain;
    std::vector<bool> executingOnMain;
    command->errors().subscribeNext([&](const fnd::Error&) { errorsOnMain.push_back(dispatch::RunLoop::main().isMainThread()); });
    // skip(1) drops the value replayed on subscription on this thread, leaving only the two
    // changes made by the execution.
    command->executing().skip(1).subscribeNext([&](bool) { executingOnMain.push_back(dispatch::RunLoop::main().isMainThread()); });
    std::thread caller([&] { command->execute(-1); });
    caller.join();
    // Right after the join nothing has arrived, so the outputs wait for the main run loop rather
    // than being sent from the caller's thread.
    EXPECT_TRUE(errorsOnMain.empty()) << "posted, not sent from the calling thread";
    // runUntil lets the posted error arrive.
    ASSERT_TRUE(runUntil([&] { return !errorsOnMain.empty(); }));
    EXPECT_EQ(errorsOnMain, std::vector<bool> { true });
    EXPECT_EQ(executingOnMain, (std::vector<bool> { true, true }));
}

TEST_F(CommandTest, ExecutionsTakenOneAfterAnotherCarryEveryResult)
{
    auto command = Command<int, int>::create([](const int& v) { return Signal<int>::just(v * 10); });
    // concat takes each execution only after the one before completes; both just signals complete
    // at once, giving 10 and 20.
    auto results = record(command->executionSignals().concat());
    command->execute(1);
    command->execute(2);
    EXPECT_EQ(results->values, (std::vector<int> { 10, 20 }));
}

TEST_F(CommandTest, ReleasingTheCommandReleasesItsWorkAndEnablingSubscription)
{
    auto enabled = Subject<bool>::create();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> weak = captured;
    auto command = Command<int, int>::create(enabled->signal(), [captured](const int&) { return Signal<int>::just(*captured); });
    // After this only the block's copy keeps the int alive.
    captured.reset();
    command->execute(0);
    // Still alive after the execution finished, so the command holds its block.
    EXPECT_FALSE(weak.expired());
    command.reset();
    EXPECT_TRUE(weak.expired());
    // Exercises that the command's subscription to enabled went with it.
    enabled->sendNext(false); // must not reach a released Command
}

TEST_F(CommandTest, ReleasingTheCommandCompletesItsSignalsWhileARunningExecutionGoesOn)
{
    auto work = Subject<int>::create();
    auto command = Command<int, int>::create([work](const int&) { return work->signal(); });
    auto executing = record(command->executing());
    auto enabled = record(command->enabled());
    auto errors = record(command->errors());
    auto executions = record(command->executionSignals());
    auto result = record(command->execute(1));
    ASSERT_EQ(executions->values.size(), 1u);
    EXPECT_FALSE(executing->ended());

    // Releasing the command completes all four output signals even though the execution still
    // runs.
    command.reset();
    EXPECT_TRUE(executing->completed());
    EXPECT_TRUE(enabled->completed());
    EXPECT_TRUE(errors->completed());
    EXPECT_TRUE(executions->completed());
    // No final false: the work had not ended when the command was released.
    EXPECT_EQ(executing->values, (std::vector<bool> { false, true }));

    // The work goes on after the release and still reaches the caller's result.
    work->sendNext(5);
    work->sendCompleted();
    EXPECT_EQ(result->values, std::vector<int> { 5 });
    EXPECT_TRUE(result->completed());
    // The execution handed out earlier replays the value too.
    auto lateExecution = record(executions->values.front());
    EXPECT_EQ(lateExecution->values, std::vector<int> { 5 });
}

TEST_F(CommandTest, ACommandReleasedOffTheMainThreadCompletesItsSignalsOnTheMainThread)
{
    auto command = Command<int, int>::create([](const int& v) { return Signal<int>::just(v); });
    std::vector<bool> completedOnMain;
    command->enabled().subscribeCompleted([&] { completedOnMain.push_back(dispatch::RunLoop::main().isMainThread()); });
    command->executionSignals().subscribeCompleted([&] { completedOnMain.push_back(dispatch::RunLoop::main().isMainThread()); });
    // Moving the only reference into the thread makes the release happen there.
    std::thread releaser([command = std::move(command)]() mutable { command.reset(); });
    releaser.join();
    // Completions are posted to the main run loop, so none has arrived when the thread joins.
    EXPECT_TRUE(completedOnMain.empty()) << "posted, not sent from the releasing thread";
    ASSERT_TRUE(runUntil([&] { return completedOnMain.size() == 2; }));
    EXPECT_EQ(completedOnMain, (std::vector<bool> { true, true }));
}
