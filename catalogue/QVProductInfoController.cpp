/*
 * Drives the product detail page. viewDidLoad takes or makes the view model, asks the shared
 * provider for a cart, then builds the bar buttons and picture strip, binds the controls, binds
 * view-model signals to labels and constraints, and finally triggers the first fetch behind a
 * cover view. Subscriptions go into m_bindings or m_cartBindings, capture the controller weakly,
 * and are disposed in the destructor along with the keyboard observers. While the page is visible
 * the navigation bar fades from clear to white and swaps its icons as the page scrolls.
 */
#include "catalogue/QVProductInfoController.h"

#include "ui/AlertAction.h"
#include "ui/AlertViewManager.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"
#include "ui/UINavigationBar+Appearance.h"
#include "ui/UINavigationBar+BackgroundColor.h"

#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Image.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/WebImage.h"
#include "platform/rx/Unit.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cmath>

CM_DEFINE_CLASS(QVProductInfoController)

namespace {

constexpr const char* SpecialOffer = "special_offer";
constexpr const char* SalesFree = "sales_free";
constexpr const char* DefaultUnit = "件";
constexpr const char* PicturePlaceholder = "ProductListPlaceholder";

// A function-local static, so one provider is made on first use and shared by every controller;
// setSharedCart replaces it for all later lookups.
QVProductInfoController::SharedCart& sharedCart()
{
    static QVProductInfoController::SharedCart provider;
    return provider;
}

// Turns a signal of any type into bare change ticks, so signals of different types can be merged
// and the handler rereads every field it needs from the model.
template<class T>
rx::Signal<rx::Unit> changes(const rx::Signal<T>& signal)
{
    return signal.map([](const T&) { return rx::Unit {}; });
}

// An absent or empty unit falls back to DefaultUnit.
std::string orDefaultUnit(const std::optional<std::string>& unit)
{
    return unit && !unit->empty() ? *unit : std::string(DefaultUnit);
}

// Outlets may be unconnected, so these helpers do nothing when the constraint or label is null.
void setConstant(const std::shared_ptr<ui::Constraint>& constraint, double constant)
{
    if (constraint)
        constraint->setConstant(constant);
}

void setText(const std::shared_ptr<ui::Label>& label, std::string text)
{
    if (label)
        label->setText(std::move(text));
}

// One step of the stepper counts at least one sales unit.
std::int64_t effectiveSalesUnitFactor(std::int32_t factor) { return std::max<std::int64_t>(1, factor); }

}

// Only affects later lookups: a controller that already holds a cart keeps it, and onCommit asks
// again only when it holds none.
void QVProductInfoController::setSharedCart(SharedCart provider)
{
    sharedCart() = std::move(provider);
}

std::shared_ptr<QVProductInfoController> QVProductInfoController::create()
{
    return std::shared_ptr<QVProductInfoController>(new QVProductInfoController);
}

// The keyboard observer tokens are removed only if bindUI registered them, as m_keyboardObserved
// records.
QVProductInfoController::~QVProductInfoController()
{
    m_bindings->dispose();
    m_cartBindings->dispose();
    m_barObservation->dispose();
    if (m_keyboardObserved) {
        fnd::NotificationCenter::defaultCenter().removeObserver(m_keyboardShowObserver);
        fnd::NotificationCenter::defaultCenter().removeObserver(m_keyboardHideObserver);
    }
}

void QVProductInfoController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A model handed in supplies the goods and activity ids; without one, a fresh model is made
    // and trigger later fills it from the ids set on the controller.
    if (auto model = viewModel()) {
        setGoodId(model->goodsId());
        setActivityId(model->activityId());
    } else {
        setViewModel(QVProductInfoViewModel::create());
    }
    // Saves the layout's pack-size top constant before validPeriodUI can change it, so that
    // handler can restore this value.
    if (auto constraint = packSizeTopConstraint())
        m_packSizeRowTopConstant = constraint->constant();
    // The provider may be unset or may return no cart yet; onCommit asks again on the first add.
    m_shopCar = sharedCart() ? sharedCart()() : nullptr;
    // Order matters: UI makes the bar items that bindUI gives commands, bindUI and bindViewModel
    // use m_shopCar taken above, and trigger needs every binding in place before the first fetch
    // runs.
    UI();
    bindUI();
    bindViewModel();
    trigger();
}

void QVProductInfoController::UI()
{
    // Badge bar items let followBarOffset swap their icons and let the cart item show a dot.
    m_shopCarBtn = QVBadgeBarItem::badgeBarItem();
    m_backBtn = QVBadgeBarItem::badgeBarItem();
    navigationItem()->setRightBarButtonItem(m_shopCarBtn);
    navigationItem()->setLeftBarButtonItem(m_backBtn);
    configPic();
}

void QVProductInfoController::configPic()
{
    auto model = viewModel();
    std::weak_ptr<QVProductInfoController> weak = self();
    // Each new picture list rebuilds the whole strip.
    m_bindings->add(model->mainPicturesSignal().subscribeNext([weak](const std::vector<std::string>& pictures) {
        if (auto me = weak.lock())
            me->showPictures(pictures);
    }));
    // The strip follows the size of one picture.
    if (auto container = productImageContainer()) {
        // Recomputes every picture frame whenever the container's frame changes, since each
        // picture is one container wide.
        m_bindings->add(container->rx_frame().subscribeNext([weak](const gfx::Rect&) {
            if (auto me = weak.lock())
                me->layoutPictures();
        }));
    }
}

void QVProductInfoController::showPictures(const std::vector<std::string>& pictures)
{
    auto pageView = productImagePageView();
    auto container = productImageContainer();
    if (!pageView || !container)
        return;
    // Works on a copy of the subview list while removing views from the page view.
    auto subviews = pageView->subviews();
    for (auto& sub : subviews)
        sub->removeFromSuperview();
    auto content = ui::View::create();
    content->setBackgroundColor(C0());
    pageView->addSubview(content);
    // Held weakly; the page view owns the content view, and layoutPictures does nothing once it is
    // gone.
    m_picturesContent = content;
    // layoutPictures sizes the strip from this count.
    m_pictureCount = pictures.size();
    auto placeholder = gfx::Image::named(PicturePlaceholder);
    for (auto& url : pictures) {
        auto imageView = ui::ImageView::create();
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        imageView->setClipsToBounds(true);
        imageView->setBackgroundColor(C0());
        content->addSubview(imageView);
        // Each view shows the placeholder image until the image at its URL is set.
        kit::WebImage::sharedManager().setImageWithURL(imageView, url, placeholder);
    }
    layoutPictures();

    if (auto control = pageControl()) {
        control->setNumberOfPages(int(pictures.size()));
        // The dots appear only for two or more pictures; with zero or one they are hidden.
        if (pictures.size() >= 2) {
            control->setHidden(false);
            control->setPageIndicatorTintColor(C4());
            control->setCurrentPageIndicatorTintColor(C7());
        } else {
            control->setHidden(true);
        }
    }
}

void QVProductInfoController::layoutPictures()
{
    auto pageView = productImagePageView();
    auto container = productImageContainer();
    auto content = m_picturesContent.lock();
    if (!pageView || !container || !content)
        return;
    // Example: a 375 by 300 container with 3 pictures gives a 1125 by 300 strip with pictures at x
    // 0, 375 and 750, and the same content size for paging.
    const gfx::Size one = container->bounds().size;
    const gfx::Size strip { one.width * double(m_pictureCount), one.height };
    content->setFrame({ 0, 0, strip.width, strip.height });
    const auto& images = content->subviews();
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i]->setFrame({ one.width * double(i), 0, one.width, one.height });
    pageView->setContentSize(strip);
}

void QVProductInfoController::bindUI()
{
    if (auto stepper = numberView()) {
        // The stepper starts at 1 and is bounded by 1 and 9999.
        stepper->setNumber(1);
        stepper->setMinNumber(1);
        stepper->setMinAddNum(1);
        stepper->setMaxNumber(9999);
    }

    std::weak_ptr<QVProductInfoController> weak = self();
    // Paging: the dots scroll the strip, and the strip moves the dots.
    if (auto control = pageControl()) {
        // Scrolls with animation to the page times the container width; page 2 in a 375-wide
        // container scrolls to x 750.
        control->setValueChangedHandler([weak](int page) {
            auto me = weak.lock();
            if (!me)
                return;
            auto pageView = me->productImagePageView();
            auto container = me->productImageContainer();
            if (pageView && container)
                pageView->setContentOffset({ double(page) * container->bounds().width(), 0 }, true);
        });
    }
    if (auto pageView = productImagePageView()) {
        m_bindings->add(pageView->rx_contentOffset().subscribeNext([weak](const gfx::Point& offset) {
            auto me = weak.lock();
            if (!me)
                return;
            auto control = me->pageControl();
            auto container = me->productImageContainer();
            if (!control || !container)
                return;
            // The width is floored and must be at least 1, which avoids dividing by zero before
            // layout; offset 760 over width 375 gives page 2.
            const double width = std::floor(container->bounds().width());
            if (width >= 1)
                control->setCurrentPage(int(std::floor(offset.x / width)));
        }));
    }

    if (auto commit = commitBtn()) {
        commit->addTarget(
            weak_from_this(),
            [weak](ui::Control&) {
                if (auto me = weak.lock())
                    me->onCommit();
            },
            ui::ControlEventTouchUpInside);
    }
    // Only a cart found in viewDidLoad is bound here; one found later is bound by onCommit, so
    // each controller binds at most one cart once.
    if (m_shopCar)
        bindCart(m_shopCar);

    // The add button waits while the keyboard is up.
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_keyboardShowObserver = center.addObserverForName(ui::Keyboard::WillShowNotification, {}, [weak](const fnd::Notification&) {
        if (auto me = weak.lock(); me && me->commitBtn())
            me->commitBtn()->setEnabled(false);
    });
    m_keyboardHideObserver = center.addObserverForName(ui::Keyboard::WillHideNotification, {}, [weak](const fnd::Notification&) {
        if (auto me = weak.lock(); me && me->commitBtn())
            me->commitBtn()->setEnabled(true);
    });
    // Tells the destructor that both observer tokens were registered.
    m_keyboardObserved = true;

    // Both bar commands only navigate and then complete at once without values.
    m_shopCarCommand = rx::Command<>::create([weak](const fnd::Value&) {
        if (auto me = weak.lock()) {
            // The cart controller is made by name without a view model; nothing is pushed if it
            // cannot be made or there is no navigation controller.
            auto cart = QVBaseViewController::controllerWithViewModel(nullptr, "ShopCar", "QVShopCarController");
            if (auto navigation = me->navigationController(); navigation && cart)
                navigation->pushViewController(cart, true);
        }
        return rx::Signal<fnd::Value>::empty();
    });
    m_shopCarBtn->setRac_command(m_shopCarCommand);
    m_backCommand = rx::Command<>::create([weak](const fnd::Value&) {
        if (auto me = weak.lock()) {
            if (auto navigation = me->navigationController())
                navigation->popViewController(true);
        }
        return rx::Signal<fnd::Value>::empty();
    });
    m_backBtn->setRac_command(m_backCommand);

    // These add further view-model bindings; bindCollectionBtn also hides collecting on activity
    // pages.
    retailPriceUI();
    validPeriodUI();
    bindCollectionBtn();
}

void QVProductInfoController::bindCart(const std::shared_ptr<QVShopCarViewModel>& cart)
{
    std::weak_ptr<QVProductInfoController> weak = self();
    auto add = cart->addToCar();
    // executionSignals delivers one signal per execution; flatten yields each value. Both success
    // and error hide the progress HUD that onCommit shows, then report with a toast or an alert.
    m_cartBindings->add(add->executionSignals().flatten().subscribeNext([weak](const fnd::Value&) {
        auto me = weak.lock();
        if (!me)
            return;
        kit::ProgressHUD::hideHUDForView(me->view(), true);
        Toast::show(AddedText);
    }));
    m_cartBindings->add(add->errors().subscribeNext([weak](const fnd::Error& error) {
        auto me = weak.lock();
        if (!me)
            return;
        kit::ProgressHUD::hideHUDForView(me->view(), true);
        me->showAddFailed(error.localizedDescription());
    }));
}

void QVProductInfoController::showAddFailed(const std::string& message)
{
    auto alert = AlertViewManager::alertManagerWithTitle(std::string(AddFailedTitle), message, AlertViewManager::StyleAlert);
    alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default));
    alert->showInController(self());
}

void QVProductInfoController::onCommit()
{
    auto stepper = numberView();
    auto model = viewModel();
    if (!stepper || !model)
        return;
    const std::int64_t number = stepper->number();
    // A quantity below 1 gets an alert, and nothing is added.
    if (number < 1) {
        auto alert = AlertViewManager::alertManagerWithTitle(std::string(NoQuantityTitle), std::nullopt, AlertViewManager::StyleAlert);
        alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default));
        alert->showInController(self());
        return;
    }
    // Before the signed-in user's details arrive the registry holds no cart: look again now.
    if (!m_shopCar && sharedCart()) {
        m_shopCar = sharedCart()();
        // A cart found this late also needs the badge binding that bindViewModel made only for a
        // cart present at set-up.
        if (m_shopCar) {
            bindCart(m_shopCar);
            std::weak_ptr<QVProductInfoController> weak = self();
            m_cartBindings->add(m_shopCar->haveProductSignal().subscribeNext([weak](bool have) {
                if (auto me = weak.lock(); me && me->shopCarBtn())
                    me->shopCarBtn()->setHaveBadge(have);
            }));
        }
    }
    if (!m_shopCar) {
        showAddFailed(CartNotReadyMessage);
        return;
    }
    auto add = m_shopCar->addToCar();
    // A disabled add command ends the tap silently, before any HUD is shown.
    if (!add->isEnabled())
        return;
    kit::ProgressHUD::showHUDAddedTo(view(), true);
    // Example: 3 steps with salesUnitFactor 12 add 36; a factor of 0 or below counts as 1, so 3
    // steps add 3.
    const std::int64_t amount = number * effectiveSalesUnitFactor(model->salesUnitFactor());
    add->execute(QVShopCarViewModel::AddToCarInput { amount, model });
}

void QVProductInfoController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    std::weak_ptr<QVProductInfoController> weak = self();
    std::weak_ptr<QVProductInfoViewModel> weakModel = model;

    m_bindings->add(model->titleSignal().subscribeNext([weak](const std::optional<std::string>& title) {
        if (auto me = weak.lock())
            setText(me->titleLabel(), title.value_or(""));
    }));
    m_bindings->add(model->salesUnitSignal().subscribeNext([weak](const std::optional<std::string>& unit) {
        // A unit "U" shows "/ U"; a missing or empty unit shows DefaultUnit after the slash.
        if (auto me = weak.lock())
            setText(me->unitLabel(), fnd::format("/ %@", orDefaultUnit(unit)));
    }));
    // A change in either input rereads both from the model, so the label always pairs current
    // values; factor 12 with unit "U" shows "x12U".
    m_bindings->add(rx::merge(std::vector { changes(model->salesUnitFactorSignal()), changes(model->salesUnitSignal()) })
            .subscribeNext([weak, weakModel](const rx::Unit&) {
                auto me = weak.lock();
                auto goods = weakModel.lock();
                if (me && goods)
                    setText(me->saleUnitLabel(),
                        fnd::format("x%@%@", effectiveSalesUnitFactor(goods->salesUnitFactor()), orDefaultUnit(goods->salesUnit())));
            }));
    m_bindings->add(rx::merge(std::vector { changes(model->discountPriceSignal()), changes(model->activityTypeSignal()),
                                  changes(model->priceSignal()) })
            .subscribeNext([weak, weakModel](const rx::Unit&) {
                auto me = weak.lock();
                auto goods = weakModel.lock();
                if (!me || !goods)
                    return;
                // Special-offer goods show the discount price, others the regular price; a change
                // in any of the three inputs recomputes it.
                const double price = goods->activityType() == SpecialOffer ? goods->discountPrice() : goods->price();
                setText(me->priceLabel(), fnd::format("%@", QVHelper::stringDecimalNum(price)));
            }));
    m_bindings->add(model->activityTypeSignal().subscribeNext([weak](const std::string& type) {
        auto me = weak.lock();
        if (!me)
            return;
        // Only two activity types get a badge text; any other type clears it.
        setText(me->promotionTypeLabel(), type == SpecialOffer ? "特价" : type == SalesFree ? "满赠" : "");
    }));
    m_bindings->add(model->activityRemarkSignal().subscribeNext([weak](const std::string& remark) {
        auto me = weak.lock();
        if (!me)
            return;
        setText(me->promotionRemarkLabel(), remark);
        // An empty remark collapses the promotion block by setting its three spacing constraints
        // to 0; a remark sets them to 15, 25 and 10.
        const bool shown = !remark.empty();
        setConstant(me->promotionViewBottomConstraint(), shown ? 15 : 0);
        setConstant(me->promotionViewTopConstraint(), shown ? 25 : 0);
        setConstant(me->promotionViewBkTopConstraint(), shown ? 10 : 0);
    }));
    m_bindings->add(rx::merge(std::vector { changes(model->activityTypeSignal()), changes(model->priceSignal()) })
            .subscribeNext([weak, weakModel](const rx::Unit&) {
                auto me = weak.lock();
                auto goods = weakModel.lock();
                if (!me || !goods || !me->originalPriceLabel())
                    return;
                // Outside a special offer, the struck-through original price is cleared; in one,
                // it shows the regular price after "¥".
                if (goods->activityType() != SpecialOffer) {
                    me->originalPriceLabel()->setAttributedText(gfx::AttributedString());
                    return;
                }
                gfx::TextAttributes struck;
                struck.font = F3();
                struck.strikethrough = true;
                me->originalPriceLabel()->setAttributedText(
                    gfx::AttributedString(fnd::format("¥%@", QVHelper::stringDecimalNum(goods->price())), struck));
            }));
    m_bindings->add(model->remarkSignal().subscribeNext([weak](const std::optional<std::string>& remark) {
        auto me = weak.lock();
        if (!me || !me->describeLabel())
            return;
        gfx::TextAttributes look;
        look.font = F3();
        gfx::AttributedString text(remark.value_or(""), look);
        gfx::ParagraphStyle paragraph;
        // The line spacing of 5 applies to the whole description text.
        paragraph.lineSpacing = 5;
        text.setParagraphStyle(paragraph);
        me->describeLabel()->setAttributedText(std::move(text));
    }));

    // The cart dot follows the cart taken at set-up.
    if (m_shopCar) {
        m_cartBindings->add(m_shopCar->haveProductSignal().subscribeNext([weak](bool have) {
            if (auto me = weak.lock(); me && me->shopCarBtn())
                me->shopCarBtn()->setHaveBadge(have);
        }));
    }
}

void QVProductInfoController::retailPriceUI()
{
    auto model = viewModel();
    std::weak_ptr<QVProductInfoController> weak = self();
    std::weak_ptr<QVProductInfoViewModel> weakModel = model;
    m_bindings->add(rx::merge(std::vector { changes(model->unitFactorSignal()), changes(model->assitUnitSignal()),
                                  changes(model->retailPriceSignal()), changes(model->activityTypeSignal()) })
            .subscribeNext([weak, weakModel](const rx::Unit&) {
                auto me = weak.lock();
                auto goods = weakModel.lock();
                if (!me || !goods)
                    return;
                double purchase = goods->activityType() == SpecialOffer ? goods->discountPrice() : goods->price();
                const double retail = goods->retailPrice();
                const std::int32_t factor = goods->unitFactor();
                const std::string assitUnit = goods->assitUnit();
                // Shown only for goods with a unit factor of 2 or more, a non-empty assist unit
                // and a positive retail price, and only if the base-unit purchase price is below
                // retail.
                bool shown = factor >= 2 && !assitUnit.empty() && retail > 0;
                if (shown) {
                    // Sold by the larger unit: the price of one base unit.
                    if (goods->salesUnit() == assitUnit)
                        purchase /= double(factor);
                    shown = purchase < retail;
                }
                if (shown) {
                    const std::string unit = goods->unit();
                    setText(me->retailPriceLabel(), fnd::format("建议零售价：￥%@/%@", QVHelper::stringDecimalNum(retail), unit));
                    setText(me->grossProfitLabel(), fnd::format("毛利　　　：￥%@/%@", QVHelper::stringDecimalNum(retail - purchase), unit));
                    setText(me->profitMarginLabel(),
                        fnd::format("毛利率　　：%@%@", QVHelper::stringDecimalNum((retail - purchase) / retail * 100), "%"));
                }
                // When hidden, the labels keep their old text, but the block's height and gap drop
                // to 0.
                setConstant(me->retailPriceHeightConstraint(), shown ? 111 : 0);
                setConstant(me->retailPriceTopConstraint(), shown ? 10 : 0);
            }));
}

void QVProductInfoController::validPeriodUI()
{
    auto model = viewModel();
    std::weak_ptr<QVProductInfoController> weak = self();
    std::weak_ptr<QVProductInfoViewModel> weakModel = model;
    m_bindings->add(rx::merge(std::vector { changes(model->unitFactorSignal()), changes(model->assitUnitSignal()),
                                  changes(model->validPeriodSignal()) })
            .subscribeNext([weak, weakModel](const rx::Unit&) {
                auto me = weak.lock();
                auto goods = weakModel.lock();
                if (!me || !goods)
                    return;
                // Heights: 111 with pack size and validity, 80 with pack size only, 80 with
                // validity only (the pack-size row then moves to -18), and 39 with neither.
                const bool byAssistUnit = goods->unitFactor() >= 2 && !goods->assitUnit().empty();
                const std::string validPeriod = goods->validPeriod();
                double height = 39;
                // The pack-size row keeps its place unless the case below pulls it up.
                double packSizeRowTop = me->m_packSizeRowTopConstant;
                if (byAssistUnit) {
                    setText(me->packSizeLabel(),
                        fnd::format("商品规格　：%@%@/%@", goods->unitFactor(), goods->unit(), goods->assitUnit()));
                    if (!validPeriod.empty()) {
                        setText(me->beforeDateLabel(), fnd::format("有效期　　：%@", validPeriod));
                        height = 111;
                    } else {
                        height = 80;
                    }
                } else if (!validPeriod.empty()) {
                    setText(me->beforeDateLabel(), fnd::format("保质期　　：%@", validPeriod));
                    packSizeRowTop = -18;
                    height = 80;
                }
                setConstant(me->packSizeTopConstraint(), packSizeRowTop);
                setConstant(me->validPeriodHeightConstraint(), height);
                if (height <= 0.001)
                    setConstant(me->validPeriodTopConstraint(), 0);
                else if (height > 1)
                    setConstant(me->validPeriodTopConstraint(), 10);
            }));
    // A missing agent name leaves just the label prefix.
    m_bindings->add(model->agentNameSignal().subscribeNext([weak](const std::optional<std::string>& name) {
        if (auto me = weak.lock())
            setText(me->agentNameLabel(), fnd::format("供应商　　：%@", name.value_or("")));
    }));
}

void QVProductInfoController::bindCollectionBtn()
{
    auto collect = collectView();
    // Activity pages hide the collect control and bind nothing for it.
    if (activityId() > 0) {
        if (collect)
            collect->setHidden(true);
        return;
    }
    auto model = viewModel();
    std::weak_ptr<QVProductInfoController> weak = self();
    std::weak_ptr<QVProductInfoViewModel> weakModel = model;
    m_bindings->add(model->isCollectedSignal().subscribeNext([weak](bool collected) {
        if (auto me = weak.lock())
            me->configCollectedBtn(collected);
    }));
    auto command = model->collectProductCMD();
    if (auto button = collectionBtn()) {
        button->addTarget(
            weak_from_this(),
            [weakModel](ui::Control&) {
                if (auto goods = weakModel.lock())
                    goods->collectProductCMD()->execute(!goods->isCollected());
            },
            ui::ControlEventTouchUpInside);
    }
    // While the command is disabled, the button is hidden and a spinning indicator takes its
    // place; enabling reverses this.
    m_bindings->add(command->enabled().subscribeNext([weak](bool enabled) {
        auto me = weak.lock();
        if (!me)
            return;
        if (auto button = me->collectionBtn())
            button->setHidden(!enabled);
        if (auto indicator = me->indicatorView()) {
            indicator->setHidden(enabled);
            if (enabled)
                indicator->stopAnimating();
            else
                indicator->startAnimating();
        }
    }));
    // After a toggle completes, the new state decides the feedback: collected shows a toast and
    // pops the heart, removed shows only a toast.
    m_bindings->add(command->executionSignals().flatten().subscribeNext([weak, weakModel](const fnd::Value&) {
        auto me = weak.lock();
        auto goods = weakModel.lock();
        if (!me || !goods)
            return;
        if (goods->isCollected()) {
            Toast::show("已加入常购商品");
            me->popHeart();
        } else {
            Toast::show("已从常购商品中移除");
        }
    }));
}

void QVProductInfoController::configCollectedBtn(bool isCollected)
{
    if (auto button = collectionBtn())
        button->setImage(gfx::Image::named(isCollected ? "HeartIcon" : "HeartEmptyIcon"));
}

void QVProductInfoController::popHeart()
{
    auto button = collectionBtn();
    if (!button)
        return;
    std::weak_ptr<ui::Button> weakButton = button;
    // Scales to 1.3 over 0.15 s, then back to identity over 0.1 s; the second step runs only if
    // the button still exists.
    ui::View::animate(
        0.15, 0, ui::AnimationOptions::CurveEaseOut, [button] { button->setTransform(gfx::AffineTransform().scaled(1.3, 1.3)); },
        [weakButton](bool) {
            auto heart = weakButton.lock();
            if (!heart)
                return;
            ui::View::animate(0.1, 0, ui::AnimationOptions::CurveEaseIn, [heart] { heart->setTransform(gfx::AffineTransform()); });
        });
}

void QVProductInfoController::trigger()
{
    auto model = viewModel();
    // Fetches only for a model without a goods id; a model handed in with an id is shown as it is,
    // with no cover and no fetch.
    if (model->goodsId() != 0)
        return;
    // The ids come from the controller, which the caller set before the view loaded.
    model->setGoodsId(goodId());
    model->setActivityId(activityId());
    // The cover must exist before the bindings below, which start and stop its spinner and toggle
    // its reload view.
    makeCover();

    std::weak_ptr<QVProductInfoController> weak = self();
    auto command = model->fetchProductInfoCMD();
    // Only the start of an execution is handled here; on start the spinner runs and the reload
    // view hides.
    m_bindings->add(command->executing().subscribeNext([weak](bool executing) {
        auto me = weak.lock();
        if (!me || !executing)
            return;
        if (me->m_progressView)
            me->m_progressView->startAnimating();
        if (me->m_reloadView)
            me->m_reloadView->setHidden(true);
    }));
    m_bindings->add(command->executionSignals().flatten().subscribeNext([weak](const fnd::Value&) {
        auto me = weak.lock();
        if (!me)
            return;
        if (me->m_progressView)
            me->m_progressView->stopAnimating();
        if (me->m_coverView)
            me->m_coverView->removeFromSuperview();
        // Cleared after removal, so a later success, such as a reload after an error, leaves
        // nothing to remove.
        me->m_coverView = nullptr;
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto me = weak.lock();
        if (!me)
            return;
        // On failure the cover stays, the spinner stops, the reload view appears and a banner
        // shows the error.
        if (me->m_progressView)
            me->m_progressView->stopAnimating();
        if (me->m_reloadView)
            me->m_reloadView->setHidden(false);
        kit::BannerMessage::showNotificationInView(me->view(), "请求异常", error.localizedDescription(), kit::BannerMessage::Type::Error);
    }));
    // Executed after every subscription is in place, so all of the first execution's events are
    // seen.
    command->execute(fnd::Value());
}

void QVProductInfoController::makeCover()
{
    auto root = view();
    m_coverView = ui::View::create(root->bounds());
    m_coverView->setBackgroundColor(C2());
    m_coverView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(m_coverView);

    // Boxes are centred in the cover with flexible margins, so they stay centred as the cover
    // resizes with the root view.
    auto centred = [this](double side) {
        const gfx::Rect bounds = m_coverView->bounds();
        auto box = ui::View::create({ (bounds.width() - side) / 2, (bounds.height() - side) / 2, side, side });
        box->setBackgroundColor(gfx::Color::clear());
        box->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin
            | ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
        m_coverView->addSubview(box);
        return box;
    };
    auto spinnerBox = centred(40);
    // A 40-wide box holds a spinner of radius 20.
    m_progressView = kit::CircleProgressView::create(spinnerBox->bounds());
    m_progressView->setRadius(20);
    spinnerBox->addSubview(m_progressView);

    m_reloadView = centred(140);
    // The reload button reruns the fetch command; its box stays hidden until an error.
    auto button = QVHelper::createReloadViewOnSuperView(m_reloadView, "signal", LoadFailedTitle);
    m_reloadView->setHidden(true);
    if (button) {
        button->setCommand(viewModel()->fetchProductInfoCMD(), fnd::Value());
        m_reloadButton = button;
    }
}

void QVProductInfoController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The bar stays hidden while the page appears and is shown again in viewDidAppear.
    navigation->setNavigationBarHidden(true, animated);
    auto bar = navigation->navigationBar();
    hideBottomHairline(bar);
    auto page = scrollView();
    const double y = page ? page->contentOffset().y : 0;
    // The starting alpha matches the current scroll: offset y over BarFadeDistance, limited to 0
    // through 1, so half of BarFadeDistance gives alpha 0.5.
    setNavigationBarBackgroundColor(bar, gfx::Color::white().withAlpha(std::clamp(y / BarFadeDistance, 0.0, 1.0)));
    if (page) {
        std::weak_ptr<QVProductInfoController> weak = self();
        // Held in m_barObservation, which viewWillDisappear clears, so the bar follows scrolling
        // only while the page is shown.
        m_barObservation->setDisposable(page->rx_contentOffset().subscribeNext([weak](const gfx::Point& offset) {
            if (auto me = weak.lock())
                me->followBarOffset(offset.y);
        }));
    }
}

void QVProductInfoController::followBarOffset(double y)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto bar = navigation->navigationBar();
    // Alpha rises linearly up to BarFadeDistance and stays at 1 beyond it; a negative offset gives
    // 0.
    setNavigationBarBackgroundColor(bar, gfx::Color::white().withAlpha(y < BarFadeDistance ? std::max(0.0, y / BarFadeDistance) : 1.0));
    // Below BarIconSwitchOffset the bar uses the black icon pair with no hairline; at or beyond
    // it, the other pair with the hairline.
    const bool overPicture = y < BarIconSwitchOffset;
    if (m_shopCarBtn)
        m_shopCarBtn->setIconImage(gfx::Image::named(overPicture ? "blackShopCarBtn" : "shopCar"));
    if (m_backBtn)
        m_backBtn->setIconImage(gfx::Image::named(overPicture ? "blackBackBtn" : "productBackBtn"));
    if (overPicture)
        hideBottomHairline(bar);
    else
        showBottomHairline(bar);
}

void QVProductInfoController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTranslucent(true);
        navigation->setNavigationBarHidden(false, animated);
    }
}

void QVProductInfoController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    // Stops following the scroll and leaves an opaque white bar with its hairline for the next
    // screen.
    m_barObservation->setDisposable(nullptr);
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(false);
        showBottomHairline(bar);
        setNavigationBarBackgroundColor(bar, gfx::Color::white());
    }
}
