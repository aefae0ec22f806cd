/*
 * Builds the two category pages and the V2 section header in code, then registers them with the
 * storyboard and nib registries. loadPage lays out what both pages share: a fixed-width table on
 * the left, a hairline, the brand grid beside it, two hidden covers, the spinner box and the scan
 * button. It also keeps the top and bottom constraints of both lists. connectPage gives the shared
 * views and those constraints to the controller through its setters. Each loader adds its own
 * table row metrics, row factory and table setter.
 */
#include "catalogue/CategoryScenes.h"

#include "catalogue/QVCategoryCollectionCell.h"
#include "catalogue/QVCategoryController.h"
#include "catalogue/QVCategoryTableCell.h"
#include "catalogue/QVCategoryV2Controller.h"
#include "catalogue/QVCategoryV2HeaderCell.h"
#include "catalogue/QVCategoryV2TableCell.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVIBLabel.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// Used both for the table's first frame and its width constraint, so the two agree.
constexpr double CategoryColumnWidth = 100;

// The brand tile: the picture in a square at the top, the name centred under it.
std::shared_ptr<ui::CollectionViewCell> makeBrandTile(const std::string&)
{
    // The reuse identifier passed in is ignored; every tile has the same layout.
    auto cell = QVCategoryCollectionCell::create();
    auto& content = *cell->contentView();
    auto image = ui::ImageView::create();
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    image->setClipsToBounds(true);
    content.addSubview(image);
    // The picture stays square and stops 18 points above the tile's bottom, leaving room for the
    // 16-point title pinned there. A tile 100 points high gets an 82 by 82 picture and a 2-point
    // gap above the title.
    image->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview();
        m.centerX.equalToSuperview();
        m.width.equalTo(m.height);
        m.bottom.equalToSuperview().offset(-18);
    });
    auto title = ui::Label::create();
    title->setFont(F2());
    title->setTextColor(C6());
    title->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(title);
    title->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(16);
    });
    cell->setImageView(image);
    cell->setTitleLab(title);
    return cell;
}

// The brand grid: three tiles a line; the page's flow-layout answers give sizes and insets.
std::shared_ptr<ui::CollectionView> addBrandGrid(ui::View& view)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(16);
    // The view's bounds are only a first frame; loadPage constrains the grid once this returns.
    auto grid = ui::CollectionView::create(view.bounds(), layout);
    grid->setBackgroundColor(C0());
    grid->setAlwaysBounceVertical(true);
    // Dequeuing with QVCategoryCollectionCell::ReuseIdentifier yields a tile built by
    // makeBrandTile.
    grid->registerClassForCellWithReuseIdentifier(makeBrandTile, QVCategoryCollectionCell::ReuseIdentifier);
    view.addSubview(grid);
    return grid;
}

// A view over the whole page between the bars, hidden at first.
std::shared_ptr<ui::View> addCover(ui::ViewController& controller, ui::View& view, const gfx::Color& colour)
{
    auto cover = ui::View::create(view.bounds());
    cover->setBackgroundColor(colour);
    cover->setHidden(true);
    view.addSubview(cover);
    // The cover spans from the navigation bar's bottom to the tab bar's top, without the 8-point
    // insets the lists have.
    cover->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });
    return cover;
}

// The scan button at the right of the navigation bar.
std::shared_ptr<ui::Button> addScanButton(ui::ViewController& controller)
{
    auto button = ui::Button::create();
    // The fixed 32-point square frame gives the custom-view bar item its size.
    button->setFrame({ 0, 0, 32, 32 });
    button->setImage(gfx::Image::named("categoryScan"));
    controller.navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
    return button;
}

// The table at the left, the grid beside it (top and bottom of both as constraints the page
// sets, from the layout guides), the empty and reload views over both, and the spinner.
struct PageViews {
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::CollectionView> grid;
    std::shared_ptr<ui::View> emptyView;
    std::shared_ptr<ui::View> reloadView;
    std::shared_ptr<ui::View> progressContainer;
    std::shared_ptr<ui::Button> scanBtn;
    // The constraints captured in loadPage; connectPage hands them to the controller.
    std::shared_ptr<ui::Constraint> tableTop, tableBottom, gridTop, gridBottom;
};

PageViews loadPage(ui::ViewController& controller, ui::View& view, const gfx::Color& tableColour)
{
    PageViews page;
    view.setBackgroundColor(C0());
    // The frame only seeds the size; the constraints below set the table's final position.
    page.table = ui::TableView::create({ 0, 0, CategoryColumnWidth, view.bounds().height() });
    page.table->setBackgroundColor(tableColour);
    page.table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    page.table->setShowsVerticalScrollIndicator(false);
    page.table->setTableFooterView(ui::View::create());
    view.addSubview(page.table);
    // Both lists start below the navigation bar and end above the tab bar.
    auto top = controller.topLayoutGuide();
    auto bottom = controller.bottomLayoutGuide();
    page.table->makeConstraints([&](ui::ConstraintMaker& m) {
        // Both ends are inset 8 points from the guides. With the top guide ending at 64 and the
        // bottom guide starting at 618, the table spans 72 to 610. The hairline still spans 64 to
        // 618.
        page.tableTop = m.top.equalTo(top, ui::LayoutAttribute::Bottom).offset(8).constraint();
        page.tableBottom = m.bottom.equalTo(bottom, ui::LayoutAttribute::Top).offset(-8).constraint();
        m.left.equalToSuperview();
        m.width.equalTo(CategoryColumnWidth);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    view.addSubview(line);
    line->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(top, ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(bottom, ui::LayoutAttribute::Top);
        m.left.equalTo(page.table, ui::LayoutAttribute::Right);
        m.width.equalTo(0.5);
    });
    // Created after the hairline, since the grid's left edge is attached to it. The grid therefore
    // starts 100.5 points from the left.
    page.grid = addBrandGrid(view);
    page.grid->makeConstraints([&](ui::ConstraintMaker& m) {
        page.gridTop = m.top.equalTo(top, ui::LayoutAttribute::Bottom).offset(8).constraint();
        page.gridBottom = m.bottom.equalTo(bottom, ui::LayoutAttribute::Top).offset(-8).constraint();
        m.left.equalTo(line, ui::LayoutAttribute::Right);
        m.right.equalToSuperview();
    });
    // The covers are added after the lists, so they draw over them, and reloadView lies above
    // emptyView.
    page.emptyView = addCover(controller, view, C0());
    page.reloadView = addCover(controller, view, C0());
    page.progressContainer = addProgressBox(view);
    // The button goes into the navigation item, not into `view`.
    page.scanBtn = addScanButton(controller);
    return page;
}

// A template so both controller classes, which share these setter names, take the same PageViews.
// The table setters differ, so each loader sets the table itself.
template<class Controller>
void connectPage(Controller& controller, const PageViews& page)
{
    controller.setCollectionView(page.grid);
    controller.setEmptyView(page.emptyView);
    controller.setReloadView(page.reloadView);
    controller.setProgressContainer(page.progressContainer);
    controller.setScanBtn(page.scanBtn);
    controller.setTableTopCons(page.tableTop);
    controller.setTableBottomCons(page.tableBottom);
    controller.setCollectTopCons(page.gridTop);
    controller.setCollectBottomCons(page.gridBottom);
}

// The child category row: the mark at the left edge, the title, a hairline at the bottom.
std::shared_ptr<ui::TableViewCell> makeChildRow(const std::string& identifier)
{
    auto cell = QVCategoryV2TableCell::create(identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *cell->contentView();
    auto mark = ui::View::create();
    mark->setBackgroundColor(C7());
    content.addSubview(mark);
    // A 3 by 20 mark on the left edge, centred vertically; it is handed to the cell as its state
    // view.
    mark->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.centerY.equalToSuperview();
        m.width.equalTo(3);
        m.height.equalTo(20);
    });
    auto title = QVIBLabel::create();
    title->setFontStyle(3);
    title->setFontColorStyle(6);
    title->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(title);
    title->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(6);
        m.centerY.equalToSuperview();
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    content.addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    cell->setTitleLab(title);
    cell->setStateView(mark);
    cell->setBottomLine(line);
    // The cell is built in code, so awakeFromNib is called here explicitly. The call comes after
    // the setters so it runs with the subviews attached.
    cell->awakeFromNib();
    return cell;
}

void loadCategoryV2View(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast for any other controller class.
    // registerCategoryScenes pairs this loader with QVCategoryV2Controller::create, so the cast
    // holds for that scene.
    auto& page = dynamic_cast<QVCategoryV2Controller&>(controller);
    auto views = loadPage(controller, view, C0());
    // 44-point rows and 48-point section headers; the first design sets no header height.
    views.table->setRowHeight(44);
    views.table->setSectionHeaderHeight(48);
    views.table->registerClassForCellReuseIdentifier(makeChildRow, QVCategoryV2TableCell::ReuseIdentifier);
    // The V2 page takes its table through setCategoryTableView, where the first design uses
    // setTableView.
    page.setCategoryTableView(views.table);
    connectPage(page, views);
}

// The category row of the first design: the title centred.
std::shared_ptr<ui::TableViewCell> makeCategoryRow(const std::string& identifier)
{
    auto cell = QVCategoryTableCell::create(identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *cell->contentView();
    content.setBackgroundColor(C0());
    auto title = ui::Label::create();
    title->setFont(F3());
    title->setTextColor(C6());
    title->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(title);
    title->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(6);
        m.centerY.equalToSuperview();
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C3());
    content.addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    cell->setTitleLab(title);
    cell->awakeFromNib();
    return cell;
}

void loadCategoryView(ui::ViewController& controller, ui::View& view)
{
    // Same pattern and same std::bad_cast rule as the V2 loader, for QVCategoryController.
    auto& page = dynamic_cast<QVCategoryController&>(controller);
    auto views = loadPage(controller, view, C0());
    // Rows are 50 points high here against 44 in the V2 page.
    views.table->setRowHeight(50);
    views.table->registerClassForCellReuseIdentifier(makeCategoryRow, QVCategoryTableCell::ReuseIdentifier);
    page.setTableView(views.table);
    connectPage(page, views);
}

// The nib "QVCategoryV2HeaderCell": the coloured background, the title and the arrow at the
// right.
std::vector<std::shared_ptr<fnd::Object>> buildCategoryV2Header(const std::shared_ptr<fnd::Object>&)
{
    auto header = QVCategoryV2HeaderCell::create();
    auto background = ui::View::create(header->bounds());
    header->addSubview(background);
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    auto title = ui::Label::create();
    title->setFont(F4());
    title->setTextAlignment(gfx::TextAlignment::Center);
    background->addSubview(title);
    title->makeConstraints([](ui::ConstraintMaker& m) {
        // The title stops 20 points from the right, where the 14-point arrow, ending 6 points from
        // the right, begins. Title and arrow meet without overlapping.
        m.left.equalToSuperview().offset(6);
        m.right.equalToSuperview().offset(-20);
        m.centerY.equalToSuperview();
    });
    auto arrow = ui::ImageView::create(gfx::Image::named("categoryArrow"));
    arrow->setContentMode(ui::ContentMode::Center);
    background->addSubview(arrow);
    arrow->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-6);
        m.centerY.equalToSuperview();
        m.width.equalTo(14);
        m.height.equalTo(14);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C3());
    background->addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    // The background colour is not set here; the header gets the view through setContentView.
    header->setContentView(background);
    header->setSectionTitleLab(title);
    header->setDirectImageView(arrow);
    header->awakeFromNib();
    // The header is the nib's only top-level object; the owner argument is ignored.
    return { header };
}

}

void registerCategoryScenes()
{
    using ui::Storyboard;
    // Both scenes live in "Category"; each pairs a controller factory with the loader that builds
    // its views.
    Storyboard::registerScene("Category", "QVCategoryV2Controller", [] { return QVCategoryV2Controller::create(); }, loadCategoryV2View);
    Storyboard::registerScene("Category", "QVCategoryController", [] { return QVCategoryController::create(); }, loadCategoryView);
    // The header nib is registered under the header cell's own reuse identifier.
    ui::Nib::registerNib(QVCategoryV2HeaderCell::ReuseIdentifier, buildCategoryV2Header);
}
