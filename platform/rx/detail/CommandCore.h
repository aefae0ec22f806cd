/*
 * Keeps the state of a command that turns an input into a signal through its block. It combines an
 * external enabled input, which is treated as true when absent, with a count of running
 * executions. The command counts as enabled only when that input is true and either concurrent
 * execution is allowed or nothing is running. Four subjects publish the outcome: executing and
 * enabled remember their latest value for new subscribers, while executionSignals and errors
 * remember nothing. The mutex guards the count and the flags.
 */
#pragma once

#include "platform/rx/detail/SubjectCore.h"

namespace rx::detail {

class CommandCore : public std::enable_shared_from_this<CommandCore> {
public:
    using Block = std::function<AnySignal(const std::any&)>;
    // `enabled` may be null (always enabled); its values are bool.
    static std::shared_ptr<CommandCore> create(AnySignal enabled, Block block);
    ~CommandCore();

    AnySignal execute(const std::any& input);

    AnySignal executionSignals() const { return m_executionSignals->signal(); }
    AnySignal errors() const { return m_errors->signal(); }
    AnySignal executing() const { return m_executing->signal(); }
    AnySignal enabled() const { return m_enabled->signal(); }

    bool isExecuting() const;
    bool isEnabled() const;
    bool allowsConcurrentExecution() const;
    void setAllowsConcurrentExecution(bool);

private:
    explicit CommandCore(Block block) : m_block(std::move(block)) { }
    // Example: with concurrency off and one execution running (m_active 1), this is false even
    // while the enabled input is true.
    bool enabledLocked() const { return m_enabledInput && (m_allowsConcurrent || m_active == 0); }
    // Publishes executing/enabled on the main thread when they changed.
    void publishState();
    void finished();

    Block m_block;
    mutable std::mutex m_mutex;
    int m_active { 0 };
    bool m_enabledInput { true };
    bool m_allowsConcurrent { false };
    std::shared_ptr<Disposable> m_enabledSubscription;

    // Capacity 0: subscribers see only execution signals and errors sent after they subscribe.
    std::shared_ptr<SubjectCore> m_executionSignals = SubjectCore::create(0);
    std::shared_ptr<SubjectCore> m_errors = SubjectCore::create(0);
    // Capacity 1: a new subscriber first gets the current executing or enabled value, then later
    // changes.
    std::shared_ptr<SubjectCore> m_executing = SubjectCore::create(1);
    std::shared_ptr<SubjectCore> m_enabled = SubjectCore::create(1);
};

}
