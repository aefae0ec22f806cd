#pragma once

#include "core/QVBaseViewController.h"
#include "ui/QVSegmentTag.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/PageViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVOrderListController;

// The order list: a tab strip "全部", "待审核", "已审核", "已完成" over a horizontal page view with
// one order page per tab. oriType names the tab shown first ("all", "waitCheck", "checked",
// "finish"; anything else the first). A tap on a tab shows its page without animation; a swipe
// moves the strip. Scene "QVOrderListContainer" of "UserCenter".
class QVOrderListContainer : public QVBaseViewController, public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
    CM_PROPERTIES(QVOrderListContainer, QVBaseViewController, (std::string, oriType, setOriType));

public:
    static constexpr double TagMargin = 26;
    static constexpr double TagGap = 20;

    static std::shared_ptr<QVOrderListContainer> create() { return std::shared_ptr<QVOrderListContainer>(new QVOrderListContainer); }

    // Outlets, connected by the scene.
    std::shared_ptr<QVSegmentTag> segmentTag() const { return m_segmentTag.lock(); }
    void setSegmentTag(const std::shared_ptr<QVSegmentTag>& v) { m_segmentTag = v; }
    std::shared_ptr<ui::View> container() const { return m_container.lock(); }
    void setContainer(const std::shared_ptr<ui::View>& v) { m_container = v; }

    const std::shared_ptr<ui::PageViewController>& pageViewController() const { return m_pageViewController; }
    const std::vector<std::shared_ptr<QVOrderListController>>& orderControllers() const { return m_orderControllers; }

    void viewDidLoad() override;

    // A new page listing the bills of that tab key, with this container as its father.
    std::shared_ptr<QVOrderListController> makeControllerOfStatus(const std::string& status);
    // The tab index of a page: "all" 0, "waitCheck" 1, "checked" 2, anything else 3.
    std::int64_t subControllerIndex(const std::shared_ptr<ui::ViewController>& page) const;

    std::shared_ptr<ui::ViewController> viewControllerBeforeViewController(ui::PageViewController&,
        const std::shared_ptr<ui::ViewController>&) override;
    std::shared_ptr<ui::ViewController> viewControllerAfterViewController(ui::PageViewController&,
        const std::shared_ptr<ui::ViewController>&) override;
    void didFinishAnimating(ui::PageViewController&, bool finished, const std::vector<std::shared_ptr<ui::ViewController>>& previous,
        bool completed) override;

protected:
    QVOrderListContainer() { setTitle("我的订单"); }

private:
    std::ptrdiff_t indexOf(const std::shared_ptr<ui::ViewController>& page) const;

    std::weak_ptr<QVSegmentTag> m_segmentTag;
    std::weak_ptr<ui::View> m_container;
    std::shared_ptr<ui::PageViewController> m_pageViewController;
    std::vector<std::shared_ptr<QVOrderListController>> m_orderControllers;
};
