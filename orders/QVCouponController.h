#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVCouponViewModel.h"
#include "ui/QVSegmentTag.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/PageViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class QVCouponListController;

// The store's own coupons: a tag row "未使用", "已使用", "已过期" over a horizontal page view with
// one coupon list per tag (types 0, 1 and -1), no wrap-around at either end. Each page's first
// reply retitles all three tags with the counts it carries; a missing or non-numeric count keeps
// that tag's title. A tap on a tag shows its page without animation; a finished swipe moves the
// tags. Scene "QVCouponController" of "UserCenter".
class QVCouponController : public QVBaseViewController, public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
    CM_PROPERTIES(QVCouponController, QVBaseViewController);

public:
    static constexpr double TagMargin = 24;
    static constexpr double TagGap = 20;

    static std::shared_ptr<QVCouponController> create() { return std::shared_ptr<QVCouponController>(new QVCouponController); }

    std::shared_ptr<QVCouponViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVCouponViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<QVSegmentTag> segmentTag() const { return m_segmentTag.lock(); }
    void setSegmentTag(const std::shared_ptr<QVSegmentTag>& v) { m_segmentTag = v; }
    std::shared_ptr<ui::View> container() const { return m_container.lock(); }
    void setContainer(const std::shared_ptr<ui::View>& v) { m_container = v; }

    const std::shared_ptr<ui::PageViewController>& pageViewController() const { return m_pageViewController; }
    const std::vector<std::shared_ptr<QVCouponListController>>& orderControllers() const { return m_orderControllers; }

    void viewDidLoad() override;
    void UI();
    void bindUI() { }
    void bindAction();
    void trigger() { }

    // A new page listing the coupons of that type, whose first reply retitles the tags.
    std::shared_ptr<QVCouponListController> makeControllerOfType(std::int64_t type);
    // The tag index of a page from its model's type: 0 for 0, 1 for 1, 2 for any other.
    std::int64_t subControllerIndex(const std::shared_ptr<ui::ViewController>& page) const;

    std::shared_ptr<ui::ViewController> viewControllerBeforeViewController(ui::PageViewController&,
        const std::shared_ptr<ui::ViewController>&) override;
    std::shared_ptr<ui::ViewController> viewControllerAfterViewController(ui::PageViewController&,
        const std::shared_ptr<ui::ViewController>&) override;
    void didFinishAnimating(ui::PageViewController&, bool finished, const std::vector<std::shared_ptr<ui::ViewController>>& previous,
        bool completed) override;

protected:
    QVCouponController() { setTitle("我的优惠券"); }

private:
    void updateTagTitles(const fnd::Value& reply);
    std::ptrdiff_t indexOf(const std::shared_ptr<ui::ViewController>& page) const;

    std::weak_ptr<QVSegmentTag> m_segmentTag;
    std::weak_ptr<ui::View> m_container;
    std::shared_ptr<ui::PageViewController> m_pageViewController;
    std::vector<std::shared_ptr<QVCouponListController>> m_orderControllers;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
