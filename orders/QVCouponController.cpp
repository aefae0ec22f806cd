/*
 * Builds the coupon pages: UI makes one QVCouponListController per Tabs row, in Tabs order, into
 * m_orderControllers, gives them to a horizontal page view and names the tag strip from the same
 * rows. Tab index, tag index and position in m_orderControllers are one number, which the tap
 * handler, the page data source and the swipe delegate all rely on. viewDidLoad runs UI before
 * bindAction, so the vector is filled before a tag tap can index it. Counts from each page's own
 * model reach the tag titles through updateTagTitles.
 */
#include "orders/QVCouponController.h"

#include "orders/QVCouponListController.h"
#include "platform/foundation/StringUtils.h"

#include <algorithm>
#include <iterator>

CM_DEFINE_CLASS(QVCouponController)

namespace {

// One tag and its page: the plain title, the title format once a count is known, the reply key
// holding that count, and the type set on the page's model.
struct Tab {
    const char* title;
    const char* countTitle;
    const char* countKey;
    std::int64_t type;
};

// Row order is page order; the bound in viewControllerAfterViewController and the three cases of
// subControllerIndex match these three rows.
constexpr Tab Tabs[] = {
    { "未使用", "未使用(%@)", "noUseTotal", 0 },
    { "已使用", "已使用(%@)", "usedTotal", 1 },
    { "已过期", "已过期(%@)", "passTotal", -1 },
};

}

void QVCouponController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The pages do not share this model; makeControllerOfType gives each page its own.
    if (!viewModel())
        setViewModel(QVCouponViewModel::create());
    UI();
    bindUI();
    bindAction();
    trigger();
}

void QVCouponController::UI()
{
    m_pageViewController = ui::PageViewController::create(ui::PageViewControllerTransitionStyle::Scroll,
        ui::PageViewControllerNavigationOrientation::Horizontal);
    auto area = container();
    if (area) {
        m_pageViewController->view()->setFrame({ 0, 0, area->frame().width(), area->frame().height() });
        m_pageViewController->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    }
    auto self = std::static_pointer_cast<QVCouponController>(sharedController());
    m_pageViewController->setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
    m_pageViewController->setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));

    // Clearing first keeps a repeated UI call at three pages instead of appending more.
    m_orderControllers.clear();
    for (auto& tab : Tabs)
        m_orderControllers.push_back(makeControllerOfType(tab.type));
    // If the first page failed to load it stays null and no page is set here.
    if (m_orderControllers.front())
        m_pageViewController->setViewControllers({ m_orderControllers.front() }, ui::PageViewControllerNavigationDirection::Forward, false);

    addChildViewController(m_pageViewController);
    if (area)
        area->addSubview(m_pageViewController->view());
    m_pageViewController->didMoveToParentViewController(self);

    if (auto tags = segmentTag()) {
        std::vector<std::string> titles;
        for (auto& tab : Tabs)
            titles.emplace_back(tab.title);
        tags->makeTags(titles, TagMargin, TagGap);
    }
}

void QVCouponController::bindAction()
{
    auto tags = segmentTag();
    if (!tags)
        return;
    std::weak_ptr<QVCouponController> weak = std::static_pointer_cast<QVCouponController>(sharedController());
    // The tag's value picks the page; a negative or too large value, or a null page, changes
    // nothing.
    tags->addTarget(weak, [weak](ui::Control& control) {
        auto self = weak.lock();
        auto& strip = dynamic_cast<QVSegmentTag&>(control);
        if (!self || strip.value() < 0 || std::size_t(strip.value()) >= self->m_orderControllers.size())
            return;
        if (auto page = self->m_orderControllers[std::size_t(strip.value())])
            self->m_pageViewController->setViewControllers({ page }, ui::PageViewControllerNavigationDirection::Forward, false);
    }, ui::ControlEventValueChanged);
}

std::shared_ptr<QVCouponListController> QVCouponController::makeControllerOfType(std::int64_t type)
{
    auto model = QVCouponViewModel::create();
    model->setType(type);

    // Only the first value of the first execution, whoever starts it, retitles the tags.
    std::weak_ptr<QVCouponController> weak = std::static_pointer_cast<QVCouponController>(sharedController());
    auto firstReply = model->queryCoupons()->executionSignals().take(1).flattenMap([](const rx::Signal<fnd::Value>& s) { return s; }).take(1);
    // All three pages subscribe, and each reply rewrites every tag it has a count for, so the
    // reply that arrives last decides those titles.
    m_bindings->add(firstReply.subscribeNext([weak](const fnd::Value& reply) {
        if (auto self = weak.lock())
            self->updateTagTitles(reply);
    }));

    // A scene controller that is not a QVCouponListController becomes null here.
    auto page = std::dynamic_pointer_cast<QVCouponListController>(
        QVBaseViewController::controllerWithViewModel(model, "UserCenter", "QVCouponListController"));
    if (page)
        page->setFatherController(sharedController());
    return page;
}

void QVCouponController::updateTagTitles(const fnd::Value& reply)
{
    auto tags = segmentTag();
    if (!tags)
        return;
    // For a reply {"noUseTotal": 3, "usedTotal": 5} the first two tags read "未使用(3)" and "已使用(5)"
    // and the third keeps its title.
    for (std::size_t i = 0; i < std::size(Tabs); ++i) {
        const fnd::Value& count = reply[Tabs[i].countKey];
        // A reply without this count (or with one that is no number) leaves the title as it is.
        if (!count.isNumber() || count.isBool())
            continue;
        tags->updateTitle(fnd::format(Tabs[i].countTitle, count), i);
    }
}

std::int64_t QVCouponController::subControllerIndex(const std::shared_ptr<ui::ViewController>& page) const
{
    // A page that is not a list, or has no model, counts as type -1 and so as tag 2.
    auto list = std::dynamic_pointer_cast<QVCouponListController>(page);
    auto model = list ? list->viewModel() : nullptr;
    auto type = model ? model->type() : -1;
    if (type == 0)
        return 0;
    if (type == 1)
        return 1;
    return 2;
}

std::ptrdiff_t QVCouponController::indexOf(const std::shared_ptr<ui::ViewController>& page) const
{
    // Found by identity; a null entry never matches, and a page not in the vector gives -1.
    auto it = std::find_if(m_orderControllers.begin(), m_orderControllers.end(), [&](auto& c) { return c && c == page; });
    return it == m_orderControllers.end() ? -1 : it - m_orderControllers.begin();
}

std::shared_ptr<ui::ViewController> QVCouponController::viewControllerBeforeViewController(ui::PageViewController&,
    const std::shared_ptr<ui::ViewController>& page)
{
    auto i = indexOf(page);
    // Nothing before the first page or before an unknown page, so swiping does not wrap.
    return i >= 1 ? m_orderControllers[std::size_t(i - 1)] : nullptr;
}

std::shared_ptr<ui::ViewController> QVCouponController::viewControllerAfterViewController(ui::PageViewController&,
    const std::shared_ptr<ui::ViewController>& page)
{
    auto i = indexOf(page);
    // Indexes 0 and 1 have a next page; the last page and an unknown page have none.
    return i >= 0 && i <= 1 ? m_orderControllers[std::size_t(i + 1)] : nullptr;
}

void QVCouponController::didFinishAnimating(ui::PageViewController& pages, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool)
{
    // The visible page sets the tag whether or not the swipe completed; after a cancelled swipe
    // the old page is still visible, so the tag is set back to it.
    auto current = pages.viewControllers();
    if (current.empty())
        return;
    if (auto tags = segmentTag())
        tags->setValue(subControllerIndex(current.back()));
}
