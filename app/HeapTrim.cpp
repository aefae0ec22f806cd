/*
 * Debounces heap trimming. Every screen appearance restarts a timer on the main run loop, and the
 * trim runs only when QuietDelay seconds pass with no further appearance. watch registers an
 * observer that holds the trimmer weakly; the destructor removes it and cancels any pending timer.
 */
#include "app/HeapTrim.h"

#include "core/QVBaseViewController.h"

#include <malloc.h>

std::shared_ptr<HeapTrim> HeapTrim::watch(std::function<void()> trim)
{
    std::shared_ptr<HeapTrim> watcher(new HeapTrim(trim ? std::move(trim) : [] { malloc_trim(0); }));
    installViewWillAppearNotification();
    std::weak_ptr<HeapTrim> weak = watcher;
    watcher->m_observer = fnd::NotificationCenter::defaultCenter().addObserverForName(kQVViewWillAppearNotifiation, {}, weak,
        [weak](const fnd::Notification&) {
            if (auto self = weak.lock())
                self->screenWillAppear();
        });
    return watcher;
}

HeapTrim::HeapTrim(std::function<void()> trim)
    : m_trim(std::move(trim))
{
}

HeapTrim::~HeapTrim()
{
    fnd::NotificationCenter::defaultCenter().removeObserver(m_observer);
    if (m_pending)
        dispatch::RunLoop::main().cancel(m_pending);
}

void HeapTrim::screenWillAppear()
{
    auto& loop = dispatch::RunLoop::main();
    // Cancelling the previous timer restarts the delay, so three screens appearing a second apart
    // lead to one trim, two seconds after the third.
    if (m_pending)
        loop.cancel(m_pending);
    m_pending = loop.postAfter(QuietDelay, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_pending = 0;
        self->m_trim();
    });
}
