/*
 * Builds and drives the share sheet. registerShareSheetNibs installs code builders for the sheet
 * and tile nibs, and newFromNib instantiates the sheet and widens it to the screen.
 * setCollectionView makes the sheet the grid's data source and delegate and configures the paging
 * layout. setShareObjects stores the targets and reloads. Tapping a tile runs its target and then
 * dismisses the enclosing popup, as the cancel button also does.
 */
#include "home/SAShareView.h"

#include "home/SAShareBaseActivity.h"
#include "home/SAShareViewCell.h"
#include "home/SAShareViewFlowLayout.h"
#include "platform/gfx/Font.h"
#include "platform/kit/Popup.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The sheet is GridHeight + CancelHeight = 248 tall, and the cancel button starts at y = 198,
// directly under the grid.
constexpr double GridHeight = 198;
constexpr double CancelHeight = 50;

const char* const CellIdentifier = "SAShareViewCell";

// Returns null when the nib is not registered or produces no objects.
std::shared_ptr<fnd::Object> firstObject(const std::string& nibName)
{
    auto nib = ui::Nib::nibWithName(nibName);
    if (!nib)
        return nullptr;
    auto objects = nib->instantiateWithOwner();
    return objects.empty() ? nullptr : objects.front();
}

}

void registerShareSheetNibs()
{
    ui::Nib::registerNib("SAShareViewCell", [](const std::shared_ptr<fnd::Object>&) {
        auto cell = SAShareViewCell::create();
        // The builder calls awakeFromNib itself so the cell goes through the same step it would
        // get when loaded from a nib.
        cell->awakeFromNib();
        return std::vector<std::shared_ptr<fnd::Object>> { cell };
    });
    ui::Nib::registerNib("SAShareView", [](const std::shared_ptr<fnd::Object>&) {
        // Everything is built 375 wide; the flexible-width masks let the grid and cancel button
        // follow when newFromNib or layoutSubviews resize the sheet to the screen.
        double width = 375;
        auto view = ui::View::make<SAShareView>(gfx::Rect { 0, 0, width, GridHeight + CancelHeight });
        view->setBackgroundColor(gfx::Color::fromHex(0xF4F4F4));
        auto collection = ui::CollectionView::create(gfx::Rect { 0, 0, width, GridHeight }, SAShareViewFlowLayout::create());
        collection->setBackgroundColor(gfx::Color::clear());
        collection->setPagingEnabled(true);
        collection->setShowsHorizontalScrollIndicator(false);
        collection->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view->addSubview(collection);
        auto cancel = ui::Button::create(ui::ButtonType::Custom, gfx::Rect { 0, GridHeight, width, CancelHeight });
        cancel->setBackgroundColor(gfx::Color::white());
        cancel->setTitle(std::string("取消"));
        cancel->setTitleColor(gfx::Color::fromHex(0x333333));
        cancel->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        cancel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        // The button is a subview of the sheet, so its handler reaches the sheet weakly to avoid a
        // retain cycle.
        std::weak_ptr<SAShareView> weak = std::static_pointer_cast<SAShareView>(view->sharedView());
        cancel->addTarget(weak, [weak](ui::Control& sender) {
            if (auto self = weak.lock())
                self->onCancelAction(std::static_pointer_cast<fnd::Object>(sender.sharedView()));
        }, ui::ControlEventTouchUpInside);
        view->addSubview(cancel);
        view->setCollectionView(collection);
        return std::vector<std::shared_ptr<fnd::Object>> { view };
    });
}

std::shared_ptr<SAShareView> SAShareView::newFromNib()
{
    // The result is null if the nib is missing or its first object is not a SAShareView.
    auto view = std::dynamic_pointer_cast<SAShareView>(firstObject("SAShareView"));
    if (!view)
        return nullptr;
    auto frame = view->frame();
    frame.size.width = ui::Screen::mainScreen().bounds().width();
    view->setFrame(frame);
    return view;
}

gfx::Size SAShareView::getCellSize()
{
    // A throwaway cell is built only to read its size; the default frame gives 90 x 84. A missing
    // nib yields a zero size, which the flow layout replaces with 100 x 100.
    auto view = std::dynamic_pointer_cast<ui::View>(firstObject("SAShareViewCell"));
    return view ? view->frame().size : gfx::Size {};
}

void SAShareView::setCollectionView(const std::shared_ptr<ui::CollectionView>& collectionView)
{
    // Passing the same collection again does nothing, so the nib is not registered twice; passing
    // null only clears the outlet.
    if (collectionView == m_collectionView.lock())
        return;
    m_collectionView = collectionView;
    if (!collectionView)
        return;
    auto self = std::static_pointer_cast<SAShareView>(sharedView());
    collectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    if (auto layout = std::dynamic_pointer_cast<SAShareViewFlowLayout>(collectionView->collectionViewLayout())) {
        layout->setTopOffset(10);
        // For example, a 375-wide screen gets 29-point column gaps, while a 320-wide screen gets
        // 20.
        layout->setItemGapH(ui::Screen::mainScreen().bounds().width() >= 375 ? 29 : 20);
        layout->setItemGapV(10);
        layout->setItemSize(getCellSize());
    }
    collectionView->registerNibForCellWithReuseIdentifier(ui::Nib::nibWithName("SAShareViewCell"), CellIdentifier);
}

void SAShareView::setShareObjects(std::vector<std::shared_ptr<SAShareBaseActivity>> objects)
{
    // Vectors compare pointer by pointer, so the same targets in the same order skip the reload.
    if (objects == m_shareObjects)
        return;
    m_shareObjects = std::move(objects);
    if (auto collection = m_collectionView.lock())
        collection->reloadData();
}

void SAShareView::layoutSubviews()
{
    ui::View::layoutSubviews();
    double screenWidth = ui::Screen::mainScreen().bounds().width();
    // The frame is set only when the width differs, so a layout pass that already matches the
    // screen does not resize again.
    if (frame().width() != screenWidth) {
        auto f = frame();
        f.size.width = screenWidth;
        setFrame(f);
    }
}

void SAShareView::onCancelAction(const std::shared_ptr<fnd::Object>&)
{
    kit::Popup::dismissPopupForView(sharedView(), true);
}

std::ptrdiff_t SAShareView::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t)
{
    return std::ptrdiff_t(m_shareObjects.size());
}

std::shared_ptr<ui::CollectionViewCell> SAShareView::cellForItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SAShareViewCell>(collectionView.dequeueReusableCellWithReuseIdentifier(CellIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // An index outside the targets yields a blank recycled tile instead of an out-of-range read.
    if (indexPath.item() >= 0 && std::size_t(indexPath.item()) < m_shareObjects.size()) {
        auto& target = m_shareObjects[std::size_t(indexPath.item())];
        cell->setTitle(target->title());
        cell->setThumbImage(target->thumbImage());
    }
    return cell;
}

void SAShareView::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    // The strong reference keeps the sheet alive for the rest of this call, even if running the
    // target or dismissing the popup drops its other owners.
    auto keepAlive = std::static_pointer_cast<SAShareView>(sharedView());
    collectionView.deselectItemAtIndexPath(indexPath, true);
    if (indexPath.item() >= 0 && std::size_t(indexPath.item()) < m_shareObjects.size()) {
        auto target = m_shareObjects[std::size_t(indexPath.item())];
        target->performActivity();
    }
    // The sheet is dismissed even when the index matched no target.
    onCancelAction(nullptr);
}
