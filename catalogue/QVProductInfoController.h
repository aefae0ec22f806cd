#pragma once

#include "cart/QVShopCarViewModel.h"
#include "catalogue/QVProductInfoViewModel.h"
#include "core/QVBaseViewController.h"
#include "ui/NumberView.h"
#include "ui/QVBadgeBarItem.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <functional>
#include <memory>

// An outlet: a weak reference to a view of the scene, with its getter and setter.
#define QV_PRODUCT_INFO_OUTLET(Type, name, setter)                        \
public:                                                                  \
    std::shared_ptr<Type> name() const { return m_##name.lock(); }       \
    void setter(const std::shared_ptr<Type>& v) { m_##name = v; }        \
                                                                         \
private:                                                                 \
    std::weak_ptr<Type> m_##name;

// The product detail (scene "QVProductInfoController" of "Product"): one goods item of one
// supplier with its pictures, texts, a quantity stepper with the add-to-cart button and the
// favourite heart, under a navigation bar that is clear at the top of the page and turns white as
// the page scrolls. Openers set goodId and activityId (by key) and push it without a view model;
// the screen then fetches the goods. Given a goods model that already has an id, it shows the
// model as it is.
//
// Adding goes through the cart that the registry holds when the screen is set up (or, when there
// was none then, the one it holds at the tap).
class QVProductInfoController : public QVBaseViewController {
    CM_PROPERTIES(QVProductInfoController, QVBaseViewController,
        (std::int64_t, goodId, setGoodId),
        (std::int64_t, activityId, setActivityId));

public:
    static constexpr const char* LoadFailedTitle = "网络异常，重新加载试试吧!";
    static constexpr const char* AddedText = "成功加入购物车";
    static constexpr const char* AddFailedTitle = "加入购物车失败";
    static constexpr const char* CartNotReadyMessage = "购物车尚未就绪，请稍后再试";
    static constexpr const char* NoQuantityTitle = "请选择商品数量";
    // The offset over which the bar turns from clear to white, and where its icons switch.
    static constexpr double BarFadeDistance = 64;
    static constexpr double BarIconSwitchOffset = 32;

    static std::shared_ptr<QVProductInfoController> create();
    ~QVProductInfoController() override;

    // Where the screen finds the registry's cart (set by the application at start-up; without it
    // the screen has no cart).
    using SharedCart = std::function<std::shared_ptr<QVShopCarViewModel>()>;
    static void setSharedCart(SharedCart);

    std::shared_ptr<QVProductInfoViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVProductInfoViewModel>(QVBaseViewController::viewModel());
    }

    const std::shared_ptr<QVBadgeBarItem>& shopCarBtn() const { return m_shopCarBtn; }
    void setShopCarBtn(std::shared_ptr<QVBadgeBarItem> item) { m_shopCarBtn = std::move(item); }
    const std::shared_ptr<QVBadgeBarItem>& backBtn() const { return m_backBtn; }
    void setBackBtn(std::shared_ptr<QVBadgeBarItem> item) { m_backBtn = std::move(item); }

    // Outlets, connected by the scene.
    QV_PRODUCT_INFO_OUTLET(ui::ScrollView, scrollView, setScrollView)
    QV_PRODUCT_INFO_OUTLET(ui::View, productImageContainer, setProductImageContainer)
    QV_PRODUCT_INFO_OUTLET(ui::ScrollView, productImagePageView, setProductImagePageView)
    QV_PRODUCT_INFO_OUTLET(ui::PageControl, pageControl, setPageControl)
    QV_PRODUCT_INFO_OUTLET(NumberView, numberView, setNumberView)
    QV_PRODUCT_INFO_OUTLET(QVIBButton, commitBtn, setCommitBtn)
    QV_PRODUCT_INFO_OUTLET(ui::View, collectView, setCollectView)
    QV_PRODUCT_INFO_OUTLET(ui::Button, collectionBtn, setCollectionBtn)
    QV_PRODUCT_INFO_OUTLET(ui::ActivityIndicatorView, indicatorView, setIndicatorView)
    QV_PRODUCT_INFO_OUTLET(QVIBLabel, titleLabel, setTitleLabel)
    QV_PRODUCT_INFO_OUTLET(QVIBLabel, priceLabel, setPriceLabel)
    QV_PRODUCT_INFO_OUTLET(QVIBLabel, originalPriceLabel, setOriginalPriceLabel)
    QV_PRODUCT_INFO_OUTLET(QVIBLabel, describeLabel, setDescribeLabel)
    QV_PRODUCT_INFO_OUTLET(QVIBLabel, unitLabel, setUnitLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, saleUnitLabel, setSaleUnitLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, promotionTypeLabel, setPromotionTypeLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, promotionRemarkLabel, setPromotionRemarkLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, retailPriceLabel, setRetailPriceLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, grossProfitLabel, setGrossProfitLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, profitMarginLabel, setProfitMarginLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, agentNameLabel, setAgentNameLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, packSizeLabel, setPackSizeLabel)
    QV_PRODUCT_INFO_OUTLET(ui::Label, beforeDateLabel, setBeforeDateLabel)
    QV_PRODUCT_INFO_OUTLET(ui::View, promotionView, setPromotionView)
    QV_PRODUCT_INFO_OUTLET(ui::View, retailView, setRetailView)
    // The block of the supplier, pack-size (规格) and validity rows.
    QV_PRODUCT_INFO_OUTLET(ui::View, packSizeView, setPackSizeView)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, promotionViewTopConstraint, setPromotionViewTopConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, promotionViewBottomConstraint, setPromotionViewBottomConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, promotionViewBkTopConstraint, setPromotionViewBkTopConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, retailPriceTopConstraint, setRetailPriceTopConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, retailPriceHeightConstraint, setRetailPriceHeightConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, validPeriodTopConstraint, setValidPeriodTopConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, validPeriodHeightConstraint, setValidPeriodHeightConstraint)
    QV_PRODUCT_INFO_OUTLET(ui::Constraint, packSizeTopConstraint, setPackSizeTopConstraint)

public:
    // The loading cover and its parts while it lies over the screen (null once removed).
    std::shared_ptr<ui::View> coverView() const { return m_coverView; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView; }
    std::shared_ptr<ui::Button> reloadButton() const { return m_reloadButton.lock(); }
    // The picture strip's content view (null before the first pictures).
    std::shared_ptr<ui::View> picturesContentView() const { return m_picturesContent.lock(); }
    // The cart adds go to (null while the registry has none).
    const std::shared_ptr<QVShopCarViewModel>& shopCarViewModel() const { return m_shopCar; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void UI();
    void bindUI();
    void bindViewModel() override;
    void trigger();
    void configPic();
    void retailPriceUI();
    void validPeriodUI();
    void bindCollectionBtn();
    void configCollectedBtn(bool isCollected);

protected:
    QVProductInfoController() = default;

private:
    std::shared_ptr<QVProductInfoController> self() { return std::static_pointer_cast<QVProductInfoController>(sharedController()); }
    void makeCover();
    void showPictures(const std::vector<std::string>& pictures);
    void layoutPictures();
    void bindCart(const std::shared_ptr<QVShopCarViewModel>& cart);
    void onCommit();
    void showAddFailed(const std::string& message);
    void followBarOffset(double y);
    void popHeart();

    std::shared_ptr<QVBadgeBarItem> m_shopCarBtn;
    std::shared_ptr<QVBadgeBarItem> m_backBtn;
    std::shared_ptr<QVShopCarViewModel> m_shopCar;
    std::shared_ptr<rx::Command<>> m_shopCarCommand;
    std::shared_ptr<rx::Command<>> m_backCommand;

    std::shared_ptr<ui::View> m_coverView;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::shared_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::Button> m_reloadButton;
    std::weak_ptr<ui::View> m_picturesContent;
    std::size_t m_pictureCount { 0 };
    // The storyboard's gap above the pack-size row, given back when a model leaves the case
    // that pulls the row up.
    double m_packSizeRowTopConstant { 0 };

    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    std::shared_ptr<rx::CompositeDisposable> m_cartBindings = rx::CompositeDisposable::create();
    std::shared_ptr<rx::SerialDisposable> m_barObservation = rx::SerialDisposable::create();
    fnd::ObserverToken m_keyboardShowObserver {};
    fnd::ObserverToken m_keyboardHideObserver {};
    bool m_keyboardObserved { false };
};

#undef QV_PRODUCT_INFO_OUTLET
