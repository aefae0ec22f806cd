/*
 * Registers the home tab's storyboard scenes. The home page scene gets a view loader that builds
 * its whole view in code: the table, two notice views, the search strip, its field and the message
 * button. The loader pins these with constraints and hands each one, plus the constraints the
 * controller adjusts later, to QVHomePageController through its setters. The navigation scene
 * builds its root through QVMainRouter from "Home", so the "QVHomePageController" scene must be
 * registered before that root is first built.
 */
#include "home/HomeScenes.h"

#include "home/QVHomePageController.h"
#include "home/QVIntroController.h"
#include "home/QVIntroPageView.h"
#include "home/QVPromoteHomeController.h"
#include "home/QVPromoteHeadBannerView.h"
#include "home/SAShareView.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The home page: the list from the top of the screen (its banner under the status bar and the
// search strip; the bars' share is not added to its insets) down to the tab bar, the empty and
// reload notices over the list, and on top the search strip (status bar and a 44-point bar) with
// the search field and the message button.
void loadHomePageView(ui::ViewController& controller, ui::View& view)
{
    // The loader is registered only for the QVHomePageController scene; any other controller would
    // make this reference cast throw std::bad_cast.
    auto& home = dynamic_cast<QVHomePageController&>(controller);
    view.setBackgroundColor(C3());
    const auto bounds = view.bounds();

    auto table = QVHomePageTableView::create(bounds);
    table->setBackgroundColor(C3());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);
    // Turned off so the system adds no bar heights to the table's insets; the table's place comes
    // only from the constraints below.
    controller.setAutomaticallyAdjustsScrollViewInsets(false);
    std::shared_ptr<ui::Constraint> tableTop;
    std::shared_ptr<ui::Constraint> tableBottom;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        // Both ends are kept so the controller can move them later: the top 64 points below the
        // view's top, the bottom 49 points above the bottom layout guide.
        tableTop = m.top.equalToSuperview().offset(64).constraint();
        tableBottom = m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top).offset(-49).constraint();
    });

    // Each call makes a hidden view from the view's top down to the bottom layout guide; both are
    // added before the strip, so the strip stays above them.
    auto notice = [&] {
        auto v = ui::View::create(bounds);
        v->setBackgroundColor(C3());
        v->setHidden(true);
        view.addSubview(v);
        v->makeConstraints([&](ui::ConstraintMaker& m) {
            m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Top }).equalToSuperview();
            m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        });
        return v;
    };
    auto empty = notice();
    // The empty notice takes no touches, so they reach what lies beneath it.
    empty->setUserInteractionEnabled(false);
    auto reload = notice();

    auto strip = ui::View::create({ 0, 0, bounds.width(), 64 });
    strip->setBackgroundColor(gfx::Color(0, 0, 0, 0));
    view.addSubview(strip);
    std::shared_ptr<ui::Constraint> stripTop;
    strip->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        // The strip starts 20 points down and is 64 points high.
        stripTop = m.top.equalToSuperview().offset(20).constraint();
        m.height.equalTo(64);
    });

    auto field = ui::TextField::create();
    field->setBackgroundColor(gfx::Color(1, 1, 1, 0.95));
    field->layer()->setCornerRadius(15);
    field->setClipsToBounds(true);
    field->setFont(F3());
    field->setTextColor(C6());
    field->setPlaceholder(std::string("搜索商品名称、品牌"));
    strip->addSubview(field);
    field->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(12);
        m.right.equalToSuperview().offset(-52);
        m.bottom.equalToSuperview().offset(-7);
        m.height.equalTo(30);
    });

    // Placed by frame, 44 points in from the right edge, and kept there on width changes by the
    // flexible left margin.
    auto message = ui::Button::create(ui::ButtonType::Custom, { bounds.width() - 44, 27, 36, 30 });
    message->setImage(gfx::Image::named("msgIcon"));
    strip->addSubview(message);
    // The action holds the controller weakly, so the button does not keep it alive, and a tap
    // after the controller is gone does nothing.
    std::weak_ptr<QVHomePageController> weakHome = std::static_pointer_cast<QVHomePageController>(home.sharedController());
    message->addTarget(
        weakHome,
        [weakHome](ui::Control&) {
            if (auto h = weakHome.lock())
                h->onMsgAction();
        },
        ui::ControlEventTouchUpInside);
    message->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);

    home.setHomeTableView(table);
    home.setHomeTableTopSpace(tableTop);
    home.setHomeTableBottomSpace(tableBottom);
    home.setEmptyView(empty);
    home.setReloadView(reload);
    home.setSearchView(strip);
    home.setSearchTopSpace(stripTop);
    home.setSearchTF(field);
    home.setMsgBtn(message);
}

}

void registerHomeScenes()
{
    ui::Storyboard::registerScene("Home", "QVHomePageNavigationController", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVHomePageController", "Home");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    ui::Storyboard::registerScene("Home", "QVHomePageController", [] { return QVHomePageController::create(); }, loadHomePageView);
    fnd::ClassRegistry::shared().registerClass<QVIntroController>();
    registerShareSheetNibs();
    QVIntroPageView::registerNib();
    QVPromoteHeadBannerView::registerNib();
    ui::Storyboard::registerScene("PromoteSales", "QVPromoteHomeController", [] { return QVPromoteHomeController::create(); },
        QVPromoteHomeController::loadSceneView);
}
