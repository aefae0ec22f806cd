#pragma once

#include "core/QVGlobalData.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/NotificationSignal.h"

#include <memory>

// The notifications that make a page with a reload view fetch again: the network coming back
// ("kNetworkReachable") while the reload view shows, and every newly bound supplier
// ("kInvitedSuccessNotification"), which hides the reload view first. The page answers
// reloadView() and onReloadAction(); the bindings hold it weakly.
template <class Page>
void bindReloadTriggers(rx::CompositeDisposable& bindings, const std::weak_ptr<Page>& weak)
{
    bindings.add(rx::notificationSignal(kNetworkReachable).subscribeNext([weak](const fnd::Notification&) {
        auto page = weak.lock();
        if (!page)
            return;
        if (auto reload = page->reloadView(); reload && !reload->isHidden())
            page->onReloadAction();
    }));
    bindings.add(rx::notificationSignal(kInvitedSuccessNotification).subscribeNext([weak](const fnd::Notification&) {
        auto page = weak.lock();
        if (!page)
            return;
        if (auto reload = page->reloadView())
            reload->setHidden(true);
        page->onReloadAction();
    }));
}
