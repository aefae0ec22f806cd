/*
 * Builds the order list's tab strip and page view, with one list page per entry of Tabs, each with
 * its own view model keyed by the tab's key. viewDidLoad creates the pages, picks the first one
 * from oriType and syncs the strip and the pages both ways. A strip value change shows the page at
 * that index, and a finished swipe sets the strip from the shown page's status. The data source
 * methods walk m_orderControllers by position, so swiping stops at both ends.
 */
#include "orders/QVOrderListContainer.h"

#include "orders/QVOrderListController.h"
#include "orders/QVOrderListViewModel.h"

#include <algorithm>

CM_DEFINE_CLASS(QVOrderListContainer)

namespace {

struct Tab {
    const char* title;
    const char* key;
};

// This order fixes the strip's titles, the page order and each page's index. subControllerIndex
// repeats the same order with its own literals, so both must change together.
constexpr Tab Tabs[] = { { "全部", "all" }, { "待审核", "waitCheck" }, { "已审核", "checked" }, { "已完成", "finish" } };

}

void QVOrderListContainer::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto tags = segmentTag();
    if (tags) {
        std::vector<std::string> titles;
        for (auto& tab : Tabs)
            titles.emplace_back(tab.title);
        tags->makeTags(titles, TagMargin, TagGap);
    }
    m_pageViewController = ui::PageViewController::create(ui::PageViewControllerTransitionStyle::Scroll,
        ui::PageViewControllerNavigationOrientation::Horizontal);
    auto area = container();
    if (area) {
        // The page view fills the container and resizes with it. Without a container it keeps its
        // default frame and is never added as a subview.
        m_pageViewController->view()->setFrame({ 0, 0, area->bounds().width(), area->bounds().height() });
        m_pageViewController->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    }
    auto self = std::static_pointer_cast<QVOrderListContainer>(sharedController());
    m_pageViewController->setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
    m_pageViewController->setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));
    m_orderControllers.clear();
    for (auto& tab : Tabs)
        m_orderControllers.push_back(makeControllerOfStatus(tab.key));

    // No break is needed because the keys differ. An oriType matching none leaves the first tab,
    // index 0.
    std::size_t first = 0;
    for (std::size_t i = 0; i < std::size(Tabs); ++i) {
        if (oriType() == Tabs[i].key)
            first = i;
    }
    if (tags)
        tags->setValue(std::int64_t(first));
    // A page that could not be made leaves the page view without an initial page.
    if (m_orderControllers[first])
        m_pageViewController->setViewControllers({ m_orderControllers[first] }, ui::PageViewControllerNavigationDirection::Forward, false);
    addChildViewController(m_pageViewController);
    if (area)
        area->addSubview(m_pageViewController->view());
    m_pageViewController->didMoveToParentViewController(self);

    if (tags) {
        std::weak_ptr<QVOrderListContainer> weak = self;
        tags->addTarget(weak, [weak](ui::Control& control) {
            auto self = weak.lock();
            auto& strip = dynamic_cast<QVSegmentTag&>(control);
            // The strip's value is range-checked before it is used as an index, so a negative or
            // too large value is ignored.
            if (!self || strip.value() < 0 || std::size_t(strip.value()) >= self->m_orderControllers.size())
                return;
            auto page = self->m_orderControllers[std::size_t(strip.value())];
            if (page)
                self->m_pageViewController->setViewControllers({ page }, ui::PageViewControllerNavigationDirection::Forward, false);
        }, ui::ControlEventValueChanged);
    }
}

std::shared_ptr<QVOrderListController> QVOrderListContainer::makeControllerOfStatus(const std::string& status)
{
    auto model = QVOrderListViewModel::create();
    model->setStatus(status);
    auto page = QVBaseViewController::controllerWithViewModel<QVOrderListController>(model, "UserCenter");
    // A page whose scene could not be made stays null in m_orderControllers; the initial setup and
    // the strip handler check for it.
    if (page)
        page->setFatherController(sharedController());
    return page;
}

std::int64_t QVOrderListContainer::subControllerIndex(const std::shared_ptr<ui::ViewController>& page) const
{
    // Example: a page whose model status is "finish", or one that is not a QVOrderListController
    // at all, yields 3.
    auto list = std::dynamic_pointer_cast<QVOrderListController>(page);
    auto model = list ? list->viewModel() : nullptr;
    auto status = model ? model->status().value_or(std::string()) : std::string();
    if (status == "all")
        return 0;
    if (status == "waitCheck")
        return 1;
    if (status == "checked")
        return 2;
    return 3;
}

std::ptrdiff_t QVOrderListContainer::indexOf(const std::shared_ptr<ui::ViewController>& page) const
{
    // Found by pointer identity; -1 when the page is not one of these controllers.
    auto it = std::find_if(m_orderControllers.begin(), m_orderControllers.end(), [&](auto& c) { return c == page; });
    return it == m_orderControllers.end() ? -1 : it - m_orderControllers.begin();
}

std::shared_ptr<ui::ViewController> QVOrderListContainer::viewControllerBeforeViewController(ui::PageViewController&,
    const std::shared_ptr<ui::ViewController>& page)
{
    auto i = indexOf(page);
    // Before the first page, or for an unknown page, there is none, which stops the swipe there.
    return i > 0 ? m_orderControllers[std::size_t(i - 1)] : nullptr;
}

std::shared_ptr<ui::ViewController> QVOrderListContainer::viewControllerAfterViewController(ui::PageViewController&,
    const std::shared_ptr<ui::ViewController>& page)
{
    auto i = indexOf(page);
    return i >= 0 && std::size_t(i + 1) < m_orderControllers.size() ? m_orderControllers[std::size_t(i + 1)] : nullptr;
}

void QVOrderListContainer::didFinishAnimating(ui::PageViewController& pages, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool)
{
    // The shown page is the last of viewControllers, and its status, not its position, gives the
    // strip's index.
    auto current = pages.viewControllers();
    if (current.empty())
        return;
    if (auto tags = segmentTag())
        tags->setValue(subControllerIndex(current.back()));
}
