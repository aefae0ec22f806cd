#include "cart/CartScenes.h"

#include "cart/QVShopCarActivityDetailController.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarFreeGoodCell.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"

namespace {

// The activity detail screen: a table of 100-point gift rows filling the view below its top
// constraint; the gift row is the table's prototype.
void loadActivityDetailView(ui::ViewController& controller, ui::View& view)
{
    auto& detail = dynamic_cast<QVShopCarActivityDetailController&>(controller);
    view.setBackgroundColor(C2());
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    std::shared_ptr<ui::Constraint> top;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalToSuperview().constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVShopCarFreeGoodCell::create(identifier); },
        std::string(QVShopCarFreeGoodCell::staticClassName()));
    detail.setMakeOrderTableView(table);
    detail.setTopConstraint(top);
}

}

void registerCartScenes()
{
    ui::Storyboard::registerScene("ShopCar", "QVShopCarNavigationController", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVShopCarController", "ShopCar");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    ui::Storyboard::setInitialScene("ShopCar", "QVShopCarNavigationController");
    ui::Storyboard::registerScene("ShopCar", "QVShopCarController", [] { return QVShopCarController::create(); });
    ui::Storyboard::registerScene("ShopCar", "QVShopCarActivityDetailController",
        [] { return QVShopCarActivityDetailController::create(); }, loadActivityDetailView);
}
