/*
 * Runs a user block as a command whose state and outputs belong to the main thread. execute()
 * counts an active run under m_mutex, feeds the block's signal into a fresh subject of unlimited
 * capacity and returns that subject's signal. The command's own subscription hears the end first,
 * lowering the count and forwarding errors to m_errors, while an error-free copy goes out on
 * m_executionSignals. Changes to the count, the concurrency flag or the enabled input all go
 * through publishState(), and destruction completes all four subjects on the main thread.
 */
#include "platform/rx/detail/CommandCore.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Check.h"
#include "platform/rx/Errors.h"

#include <array>

namespace rx::detail {

namespace {

// The Command's outputs belong to the main thread: inline when already there, else posted.
void onMain(std::function<void()> block)
{
    auto& loop = dispatch::RunLoop::main();
    if (loop.isMainThread())
        block();
    else
        loop.post(std::move(block));
}

// Sends a bool on a subject only when it differs from the subject's latest value.
void sendIfChanged(const std::shared_ptr<SubjectCore>& subject, bool value)
{
    CM_CHECK_MAIN_THREAD();
    auto latest = subject->latest();
    if (latest && std::any_cast<bool>(*latest) == value)
        return;
    subject->sendNext(std::any(value));
}

}

std::shared_ptr<CommandCore> CommandCore::create(AnySignal enabled, Block block)
{
    auto core = std::shared_ptr<CommandCore>(new CommandCore(std::move(block)));
    // Seeds latest() on both subjects so that sendIfChanged always has a value to compare against;
    // later sends happen only on a real change.
    core->m_executing->sendNext(std::any(false));
    core->m_enabled->sendNext(std::any(true));
    if (!enabled.isNull()) {
        std::weak_ptr<CommandCore> weak = core;
        // Holds the core weakly so this subscription does not keep it alive; the destructor
        // disposes it.
        core->m_enabledSubscription = enabled.subscribe(Observer { [weak](const std::any& v) {
            auto self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard lock(self->m_mutex);
                self->m_enabledInput = std::any_cast<bool>(v);
            }
            self->publishState();
        }, nullptr, nullptr });
    }
    return core;
}

CommandCore::~CommandCore()
{
    if (m_enabledSubscription)
        m_enabledSubscription->dispose();
    // The Command's Signals end with it, so that whoever waits for their end is released.
    onMain([subjects = std::array { m_executionSignals, m_errors, m_executing, m_enabled }] {
        CM_CHECK_MAIN_THREAD();
        for (auto& subject : subjects)
            subject->sendCompleted();
    });
}

void CommandCore::publishState()
{
    std::weak_ptr<CommandCore> weak = weak_from_this();
    // State is read when the block runs, not when it is posted, so several quick changes all send
    // the latest state; sendIfChanged then drops the repeats.
    onMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        bool executing, enabled;
        {
            std::lock_guard lock(self->m_mutex);
            executing = self->m_active > 0;
            enabled = self->enabledLocked();
        }
        sendIfChanged(self->m_executing, executing);
        sendIfChanged(self->m_enabled, enabled);
    });
}

bool CommandCore::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_active > 0;
}

bool CommandCore::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return enabledLocked();
}

bool CommandCore::allowsConcurrentExecution() const
{
    std::lock_guard lock(m_mutex);
    return m_allowsConcurrent;
}

void CommandCore::setAllowsConcurrentExecution(bool allows)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_allowsConcurrent == allows)
            return;
        m_allowsConcurrent = allows;
    }
    publishState();
}

void CommandCore::finished()
{
    {
        std::lock_guard lock(m_mutex);
        --m_active;
    }
    publishState();
}

AnySignal CommandCore::execute(const std::any& input)
{
    {
        std::lock_guard lock(m_mutex);
        if (!enabledLocked())
            return AnySignal::error(commandNotEnabledError());
        ++m_active;
    }
    publishState();

    // The block runs outside the lock, so it may call back into the command without deadlocking.
    AnySignal work = m_block(input);
    auto results = SubjectCore::create(SubjectCapacityUnlimited);
    AnySignal execution = results->signal();

    // Subscribed before anyone else (executionSignals included), so that the Command's state is
    // up to date before anyone hears of the end.
    std::weak_ptr<CommandCore> weak = weak_from_this();
    execution.subscribe(Observer {
        nullptr,
        [weak](const fnd::Error& e) {
            auto self = weak.lock();
            if (!self)
                return;
            self->finished();
            auto errors = self->m_errors;
            onMain([errors, e] {
                CM_CHECK_MAIN_THREAD();
                errors->sendNext(std::any(e));
            });
        },
        [weak] {
            if (auto self = weak.lock())
                self->finished();
        },
    });

    auto executionSignals = m_executionSignals;
    // Errors are dropped here because they reach observers through m_errors instead.
    AnySignal withoutErrors = execution.catchError([](const fnd::Error&) { return AnySignal::empty(); });
    onMain([executionSignals, withoutErrors] {
        CM_CHECK_MAIN_THREAD();
        executionSignals->sendNext(std::any(withoutErrors));
    });

    // This is posted after the executionSignals send, so on the main thread the execution is
    // announced before its work is subscribed. When execute() is already on the main thread, both
    // run inline before it returns.
    onMain([work, results] { work.subscribe(results->asObserver()); });
    return execution;
}

}
