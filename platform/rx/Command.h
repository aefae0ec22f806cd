#pragma once

#include "platform/rx/Signal.h"
#include "platform/rx/detail/CommandCore.h"

#include <functional>
#include <memory>

namespace rx {

// An action that a control or a view model triggers, with this ordering:
// execute(input) checks that the Command is enabled (else it returns a Signal failing with
// rx::commandNotEnabledError() and runs nothing), marks it executing (executing() and enabled()
// have changed before the work starts), sends the execution on executionSignals(), then subscribes
// to the work once and returns the execution's results, replayed to every subscriber.
// When the execution ends the Command's state is updated before the execution's own subscribers
// hear of the end; an error is then also sent as a value on errors().
// executionSignals(), errors(), executing() and enabled() deliver on the main thread: inline when
// the event happens there, else posted to the main run loop. The work is subscribed on the main
// thread the same way. The Command holds no strong reference to whoever observes it. When the
// Command is released, those four Signals complete (on the main thread); an execution that is
// still running goes on to its own end.
template<class In = fnd::Value, class Out = fnd::Value>
class Command {
public:
    using SignalBlock = std::function<Signal<Out>(const In&)>;

    static std::shared_ptr<Command> create(SignalBlock block) { return create(Signal<bool>(), std::move(block)); }
    // While `enabled` last sent false (and until it sends, true), the Command is not enabled.
    static std::shared_ptr<Command> create(Signal<bool> enabled, SignalBlock block)
    {
        auto core = detail::CommandCore::create(enabled.erased(), [block = std::move(block)](const std::any& input) {
            return block(detail::unwrap<In>(input)).erased();
        });
        return std::shared_ptr<Command>(new Command(std::move(core)));
    }

    Signal<Out> execute(const In& input = In {}) { return Signal<Out>(m_core->execute(std::any(input))); }

    // One Signal per execution (its errors removed: they go to errors()).
    Signal<Signal<Out>> executionSignals() const
    {
        return Signal<detail::AnySignal>(m_core->executionSignals()).map([](const detail::AnySignal& s) { return Signal<Out>(s); });
    }
    Signal<fnd::Error> errors() const { return Signal<fnd::Error>(m_core->errors()); }
    // Both send the current value on subscription, then each change.
    Signal<bool> executing() const { return Signal<bool>(m_core->executing()); }
    Signal<bool> enabled() const { return Signal<bool>(m_core->enabled()); }

    // The current state, for controls that read it synchronously.
    bool isExecuting() const { return m_core->isExecuting(); }
    bool isEnabled() const { return m_core->isEnabled(); }

    // Default false: a second execute() while one runs is refused.
    bool allowsConcurrentExecution() const { return m_core->allowsConcurrentExecution(); }
    void setAllowsConcurrentExecution(bool allows) { m_core->setAllowsConcurrentExecution(allows); }

private:
    explicit Command(std::shared_ptr<detail::CommandCore> core) : m_core(std::move(core)) { }
    std::shared_ptr<detail::CommandCore> m_core;
};

}
