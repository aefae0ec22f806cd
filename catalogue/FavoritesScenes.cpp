/*
 * Builds in code the favourites screen of the "Product" storyboard and registers it.
 * registerFavoritesScenes gives the storyboard a factory for the controller and loadFavoritesView
 * as the loader of its view. The loader creates the two tables, the hidden empty and reload views
 * and the spinner's box. It makes the controller each table's data source and delegate, then hands
 * every view to it through its setters. The controller must be a QVFavoritesGoodsesController, or
 * the reference dynamic_cast throws std::bad_cast.
 */
#include "catalogue/FavoritesScenes.h"

#include "catalogue/QVFavoritesGoodsesController.h"
#include "catalogue/QVFavoritesLeftTableCell.h"
#include "catalogue/QVFavoritesRightTableCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/UIColor+TRBK.h"

namespace {

// Width in points of the brand column. It is used for the left table's frame and width constraint,
// and as the right table's starting x.
constexpr double BrandWidth = 90;

// The brands in a white column on the left, the goods on grey to their right, both between the
// bars; the empty view, the reload view and the spinner's container over both.
void loadFavoritesView(ui::ViewController& controller, ui::View& view)
{
    auto& screen = dynamic_cast<QVFavoritesGoodsesController&>(controller);
    view.setBackgroundColor(C2());
    const double height = view.bounds().height();

    // The starting frame comes from the current bounds; the constraints below then pin the table
    // between the bars.
    auto left = ui::TableView::create({ 0, 0, BrandWidth, height });
    left->setBackgroundColor(C0());
    left->setRowHeight(QVFavoritesLeftTableCell::RowHeight);
    left->setSeparatorColor(C4());
    // A zero inset makes the separators span the whole 90-point column. The right table keeps its
    // default inset.
    left->setSeparatorInset({ 0, 0, 0, 0 });
    left->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVFavoritesLeftTableCell::create(identifier); },
        QVFavoritesLeftTableCell::ReuseIdentifier);
    view.addSubview(left);
    auto top = controller.topLayoutGuide();
    auto bottom = controller.bottomLayoutGuide();
    // Shared by every view below: top to the bottom of the top layout guide, bottom to the top of
    // the bottom guide, so none of them sits under a bar.
    auto betweenBars = [&](ui::ConstraintMaker& m) {
        m.top.equalTo(top, ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(bottom, ui::LayoutAttribute::Top);
    };
    left->makeConstraints([&](ui::ConstraintMaker& m) {
        betweenBars(m);
        m.left.equalToSuperview();
        m.width.equalTo(BrandWidth);
    });

    auto right = ui::TableView::create({ BrandWidth, 0, view.bounds().width() - BrandWidth, height });
    right->setBackgroundColor(C2());
    right->setRowHeight(QVFavoritesRightTableCell::RowHeight);
    right->setSeparatorColor(C4());
    right->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVFavoritesRightTableCell::create(identifier); },
        QVFavoritesRightTableCell::ReuseIdentifier);
    view.addSubview(right);
    right->makeConstraints([&](ui::ConstraintMaker& m) {
        betweenBars(m);
        // The right table starts where the left one ends, so its width is the superview's width
        // minus 90.
        m.left.equalTo(left, ui::LayoutAttribute::Right);
        m.right.equalToSuperview();
    });

    auto empty = ui::View::create(view.bounds());
    empty->setBackgroundColor(C2());
    empty->setHidden(true);
    view.addSubview(empty);
    empty->makeConstraints([&](ui::ConstraintMaker& m) {
        betweenBars(m);
        // The empty and reload views span the full width and cover both tables. They are added
        // after the tables, so they lie above them in the subview order.
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });
    auto reload = ui::View::create(view.bounds());
    reload->setBackgroundColor(C2());
    reload->setHidden(true);
    view.addSubview(reload);
    reload->makeConstraints([&](ui::ConstraintMaker& m) {
        betweenBars(m);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });
    auto progress = addProgressBox(view);

    auto self = controller.sharedController();
    // Both tables get the same controller. dynamic_pointer_cast yields null for either role the
    // controller does not implement.
    for (auto& table : { left, right }) {
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    }
    screen.setLeftTableView(left);
    screen.setRightTableView(right);
    screen.setEmptyView(empty);
    screen.setReloadView(reload);
    screen.setProgressContainer(progress);
}

}

void registerFavoritesScenes()
{
    // The scene is keyed by the storyboard name "Product" and the controller's class name.
    ui::Storyboard::registerScene("Product", "QVFavoritesGoodsesController", [] { return QVFavoritesGoodsesController::create(); },
        loadFavoritesView);
}
