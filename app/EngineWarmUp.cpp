/*
 * Starts a one-time warm-up at the first appearance of a screen whose class name is in
 * leadingScreens. watch builds the watcher, installs the appearance notification and registers an
 * observer that holds only a weak reference. screenWillAppear records the screen, drops the
 * observer and runs the callback; the destructor drops the observer if it is still registered.
 */
#include "app/EngineWarmUp.h"

#include "core/QVBaseViewController.h"
#include "platform/script/Bridge.h"
#include "platform/web/WebView.h"

const std::set<std::string>& EngineWarmUp::leadingScreens()
{
    static const std::set<std::string> screens {
        "QVOrderListContainer",
        "QVOrderListController",
        "QVOrderDetailController",
        "QVMakeOrderController",
        "QVPromoteHomeController",
        "QVSettingController",
    };
    return screens;
}

void EngineWarmUp::loadEngines()
{
    // Runtime preparation is passed as the web engine's completion callback, and that callback's
    // bool argument is ignored.
    web::WebView::prepareEngine([](bool) { script::Bridge::prepareRuntime(); });
}

std::shared_ptr<EngineWarmUp> EngineWarmUp::watch(std::function<void()> warmUp)
{
    std::shared_ptr<EngineWarmUp> watcher(new EngineWarmUp(warmUp ? std::move(warmUp) : loadEngines));
    installViewWillAppearNotification();
    // Weak, so the observer never keeps the watcher alive.
    std::weak_ptr<EngineWarmUp> weak = watcher;
    watcher->m_observer = fnd::NotificationCenter::defaultCenter().addObserverForName(kQVViewWillAppearNotifiation, {}, weak,
        [weak](const fnd::Notification& notification) {
            auto self = weak.lock();
            auto name = notification.object.asString();
            if (self && name)
                self->screenWillAppear(*name);
        });
    return watcher;
}

EngineWarmUp::EngineWarmUp(std::function<void()> warmUp)
    : m_warmUp(std::move(warmUp))
{
}

EngineWarmUp::~EngineWarmUp()
{
    if (m_observer)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void EngineWarmUp::screenWillAppear(const std::string& name)
{
    if (started() || !leadingScreens().contains(name))
        return;
    m_startedBy = name;
    fnd::NotificationCenter::defaultCenter().removeObserver(m_observer);
    // Zero tells the destructor that there is nothing left to remove.
    m_observer = 0;
    m_warmUp();
}
