#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

CM_DEFINE_CLASS(TabBarController)

std::shared_ptr<TabBarController> TabBarController::create()
{
    return std::shared_ptr<TabBarController>(new TabBarController);
}

const std::shared_ptr<TabBar>& TabBarController::tabBar()
{
    if (!m_tabBar) {
        auto bounds = Screen::mainScreen().bounds();
        m_tabBar = TabBar::create({ 0, bounds.height() - TabBar::Height, bounds.width(), TabBar::Height });
        m_tabBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
        m_tabBar->setDelegate(std::static_pointer_cast<TabBarController>(sharedController()));
        tabItemsDidChange();
    }
    return m_tabBar;
}

void TabBarController::loadView()
{
    auto view = View::create(Screen::mainScreen().bounds());
    setView(view);
    auto& bar = tabBar();
    bar->setFrame({ 0, view->bounds().height() - TabBar::Height, view->bounds().width(), TabBar::Height });
    view->addSubview(bar);
    show(selectedViewController());
    updateTabBarVisibility();
}

void TabBarController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    placeShown();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance()
{
    if (m_shown)
        return { m_shown };
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= int(m_tabs.size()))
        return nullptr;
    return m_tabs[std::size_t(m_selected)];
}

gfx::Rect TabBarController::contentFrameFor(const ViewController* vc)
{
    gfx::Rect bounds = isViewLoaded() ? view()->bounds() : Screen::mainScreen().bounds();
    if (!m_tabBar || m_tabBar->isHidden())
        return bounds;
    bool under = vc && (vc->edgesForExtendedLayout() & RectEdgeBottom) && (m_tabBar->isTranslucent() || vc->extendedLayoutIncludesOpaqueBars());
    if (under)
        return bounds;
    return { 0, 0, bounds.width(), std::max(0.0, bounds.height() - TabBar::Height) };
}

gfx::EdgeInsets TabBarController::barCoveredInsets() const
{
    auto covered = coveredInsets();
    if (m_tabBar && !m_tabBar->isHidden())
        covered.bottom = std::max(covered.bottom, TabBar::Height);
    return covered;
}

void TabBarController::placeShown()
{
    if (m_shown && m_shown->isViewLoaded()) {
        m_shown->view()->setFrame(contentFrameFor(m_shown.get()));
        m_shown->setNeedsCoveredInsetsUpdate();
    }
}

void TabBarController::show(const std::shared_ptr<ViewController>& vc)
{
    if (!isViewLoaded())
        return;
    if (m_shown && m_shown != vc && m_shown->isViewLoaded())
        m_shown->view()->removeFromSuperview();
    m_shown = vc;
    if (!vc)
        return;
    auto& container = view();
    vc->view()->setFrame(contentFrameFor(vc.get()));
    if (vc->view()->superview() != container)
        container->insertSubviewBelow(vc->view(), tabBar());
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool)
{
    auto self = sharedController();
    auto oldShown = m_shown;
    for (auto& vc : m_tabs) {
        if (std::find(list.begin(), list.end(), vc) == list.end()) {
            vc->willMoveToParentViewController(nullptr);
            if (vc->isViewLoaded() && vc != oldShown)
                vc->view()->removeFromSuperview();
            vc->removeFromParentViewController();
        }
    }
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (auto& vc : list) {
        if (!vc || std::find(tabs.begin(), tabs.end(), vc) != tabs.end())
            continue;
        if (vc->parentViewController().get() != this)
            addChildViewController(vc);
        tabs.push_back(vc);
    }
    m_tabs = std::move(tabs);
    if (m_tabs.empty())
        m_selected = -1;
    else if (m_selected < 0 || m_selected >= int(m_tabs.size()))
        m_selected = 0;
    for (auto& vc : m_tabs)
        vc->didMoveToParentViewController(self);
    tabItemsDidChange();

    auto next = selectedViewController();
    if (next == oldShown)
        return;
    bool visible = isAppearing() && isViewLoaded();
    if (visible && next)
        next->view();
    if (visible && next)
        next->beginAppearanceTransition(true, false);
    if (visible && oldShown)
        oldShown->beginAppearanceTransition(false, false);
    show(next);
    if (oldShown && oldShown->isViewLoaded() && oldShown != m_shown)
        oldShown->view()->removeFromSuperview();
    updateTabBarVisibility();
    if (visible && oldShown)
        oldShown->endAppearanceTransition();
    if (visible && next)
        next->endAppearanceTransition();
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(m_tabs.size()) || index == m_selected)
        return;
    auto old = selectedViewController();
    m_selected = index;
    auto next = selectedViewController();
    if (m_tabBar)
        m_tabBar->setSelectedItem(next->tabBarItem());
    if (!isViewLoaded())
        return;
    bool visible = isAppearing();
    next->view();
    if (visible)
        next->beginAppearanceTransition(true, false);
    if (visible && old)
        old->beginAppearanceTransition(false, false);
    show(next);
    updateTabBarVisibility();
    if (visible && old)
        old->endAppearanceTransition();
    if (visible)
        next->endAppearanceTransition();
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc)
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), vc);
    if (it != m_tabs.end())
        setSelectedIndex(int(it - m_tabs.begin()));
}

void TabBarController::tapTab(std::size_t index)
{
    if (index >= m_tabs.size())
        return;
    auto protect = sharedController();
    auto vc = m_tabs[index];
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->shouldSelectViewController(*this, vc))
        return;
    if (int(index) == m_selected) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc))
            nav->popToRootViewController(true);
    } else {
        setSelectedIndex(int(index));
    }
    if (delegate)
        delegate->didSelectViewController(*this, vc);
}

void TabBarController::didSelectItem(TabBar&, const std::shared_ptr<TabBarItem>& item)
{
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->tabBarItem() == item) {
            tapTab(i);
            return;
        }
    }
}

void TabBarController::tabItemsDidChange()
{
    if (!m_tabBar)
        return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : m_tabs)
        items.push_back(vc->tabBarItem());
    m_tabBar->setItems(std::move(items));
    auto selected = selectedViewController();
    m_tabBar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

void TabBarController::updateTabBarVisibility()
{
    if (!m_tabBar)
        return;
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    bool hide = nav && nav->wantsBottomBarHidden();
    m_tabBar->setHidden(hide);
    placeShown();
}

}
