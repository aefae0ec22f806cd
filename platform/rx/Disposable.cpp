/*
 * Implements the three disposables: the plain one runs its action once, the composite disposes
 * everything it holds, and the serial one holds one disposable at a time and disposes whichever it
 * replaces. Each takes its mutex only to move state out, then disposes outside the lock, so an
 * action that calls back into the same object does not lock its non-recursive mutex twice.
 */
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/SerialDisposable.h"

#include <algorithm>
#include <utility>

namespace rx {

Disposable::Disposable(std::function<void()> action)
    : m_action(std::move(action))
{
}

std::shared_ptr<Disposable> Disposable::create(std::function<void()> action)
{
    return std::shared_ptr<Disposable>(new Disposable(std::move(action)));
}

void Disposable::dispose()
{
    // The atomic exchange in markDisposed lets exactly one caller through; later or concurrent
    // calls return here without running the action.
    if (!markDisposed())
        return;
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        action = std::move(m_action);
        // A moved-from std::function is valid but unspecified, so it is reset explicitly; the
        // action then runs outside the lock.
        m_action = nullptr;
    }
    if (action)
        action();
}

std::shared_ptr<CompositeDisposable> CompositeDisposable::create(std::vector<std::shared_ptr<Disposable>> disposables)
{
    auto composite = std::shared_ptr<CompositeDisposable>(new CompositeDisposable());
    for (auto& d : disposables)
        composite->add(std::move(d));
    return composite;
}

void CompositeDisposable::add(std::shared_ptr<Disposable> disposable)
{
    if (!disposable)
        return;
    {
        std::lock_guard lock(m_mutex);
        // dispose() marks the flag under this same mutex, so an add either lands before the swap
        // and is disposed with the rest, or sees the flag and disposes the newcomer at once below.
        if (!isDisposed()) {
            m_disposables.push_back(std::move(disposable));
            return;
        }
    }
    disposable->dispose();
}

void CompositeDisposable::remove(const std::shared_ptr<Disposable>& disposable)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_disposables.begin(), m_disposables.end(), disposable);
    if (it != m_disposables.end())
        m_disposables.erase(it);
}

void CompositeDisposable::dispose()
{
    std::vector<std::shared_ptr<Disposable>> disposables;
    {
        std::lock_guard lock(m_mutex);
        // Marking under the lock keeps add() and setDisposable() from slipping a disposable in
        // after the swap.
        if (!markDisposed())
            return;
        disposables.swap(m_disposables);
    }
    for (auto& d : disposables)
        d->dispose();
}

std::shared_ptr<SerialDisposable> SerialDisposable::create(std::shared_ptr<Disposable> disposable)
{
    auto serial = std::shared_ptr<SerialDisposable>(new SerialDisposable());
    serial->setDisposable(std::move(disposable));
    return serial;
}

std::shared_ptr<Disposable> SerialDisposable::disposable() const
{
    std::lock_guard lock(m_mutex);
    return m_disposable;
}

void SerialDisposable::setDisposable(std::shared_ptr<Disposable> disposable)
{
    std::shared_ptr<Disposable> old;
    {
        std::lock_guard lock(m_mutex);
        if (!isDisposed()) {
            // The replaced disposable is disposed after the lock is released; on a disposed serial
            // the newcomer is disposed instead.
            old = std::exchange(m_disposable, std::move(disposable));
        } else {
            old = std::move(disposable);
        }
    }
    if (old)
        old->dispose();
}

void SerialDisposable::dispose()
{
    std::shared_ptr<Disposable> old;
    {
        std::lock_guard lock(m_mutex);
        if (!markDisposed())
            return;
        old = std::exchange(m_disposable, {});
    }
    if (old)
        old->dispose();
}

}
