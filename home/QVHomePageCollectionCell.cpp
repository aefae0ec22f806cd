/*
 * Builds a paging grid of shortcut tiles inside a table row and fills it from the bound shortcut
 * row model. didCreate sets up the flow layout and makes the cell both data source and delegate of
 * the grid. bindViewModel stores the model and reloads the grid only when the model object
 * changes. Each tile gets its title, icon and badge from its shortcut, plus a subscription that
 * keeps the badge following the shortcut's count until the tile is reused. A tap on a tile goes to
 * the delegate, with this cell passed as the tapped view.
 */
#include "home/QVHomePageCollectionCell.h"

#include "home/QVHomePageCollectionItem.h"
#include "home/SAShareViewFlowLayout.h"
#include "platform/gfx/Image.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVHomePageCollectionCell)

std::shared_ptr<QVHomePageCollectionCell> QVHomePageCollectionCell::create(std::string reuseIdentifier)
{
    // Starts as a 375 by 90 frame, the one-row height.
    return View::make<QVHomePageCollectionCell>({ 0, 0, 375, QVHomePageCellShortcutViewModel::OneRowHeight }, std::move(reuseIdentifier));
}

void QVHomePageCollectionCell::didCreate()
{
    QVHomePageBaseCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(C0());
    contentView()->setBackgroundColor(C0());

    auto layout = SAShareViewFlowLayout::create();
    layout->setItemSize(QVHomePageCollectionItem::itemSize());
    layout->setTopOffset(15);
    layout->setItemGapV(10);
    double screenWidth = ui::Screen::mainScreen().bounds().width();
    // The horizontal gap is a quarter of the width left after four tiles: on a 375-point screen,
    // (375 - 4 * 40) / 4 = 53.75.
    layout->setItemGapH((screenWidth - 4 * QVHomePageCollectionItem::itemSize().width) / 4);
    auto grid = ui::CollectionView::create(contentView()->bounds(), layout);
    grid->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    grid->setBackgroundColor(C0());
    grid->setPagingEnabled(true);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(false);
    grid->registerClassForCellWithReuseIdentifier(
        [](const std::string&) -> std::shared_ptr<ui::CollectionViewCell> { return QVHomePageCollectionItem::create(); },
        QVHomePageCollectionItem::ReuseIdentifier);
    contentView()->addSubview(grid);
    // The grid takes the cell as a shared pointer for its data source and delegate roles.
    auto self = std::static_pointer_cast<QVHomePageCollectionCell>(shared_from_this());
    grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    // Held weakly, so collectionView() can return null and callers check it.
    m_collectionView = grid;
}

void QVHomePageCollectionCell::bindViewModel(const std::shared_ptr<QVHomePageCellShortcutViewModel>& viewModel,
    const std::shared_ptr<QVHomePageCellDelegate>& delegate)
{
    // The delegate is updated on every bind, even when the model is the same object.
    m_delegate = delegate;
    // The same model object means no reload, so the tiles keep what they show.
    if (viewModel == m_viewModel)
        return;
    m_viewModel = viewModel;
    if (auto grid = collectionView())
        grid->reloadData();
}

std::ptrdiff_t QVHomePageCollectionCell::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t)
{
    return m_viewModel ? std::ptrdiff_t(m_viewModel->content().size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> QVHomePageCollectionCell::cellForItemAtIndexPath(ui::CollectionView& grid, const ui::IndexPath& indexPath)
{
    auto tile = std::dynamic_pointer_cast<QVHomePageCollectionItem>(
        grid.dequeueReusableCellWithReuseIdentifier(QVHomePageCollectionItem::ReuseIdentifier, indexPath));
    // A tile with no matching shortcut is returned as dequeued, with nothing filled in.
    if (!tile || !m_viewModel || indexPath.item() < 0 || std::size_t(indexPath.item()) >= m_viewModel->content().size())
        return tile;
    auto shortcut = m_viewModel->content()[std::size_t(indexPath.item())];
    if (auto title = tile->titleLab())
        title->setText(shortcut->title().value_or(std::string()));
    tile->setBadgeCount(shortcut->badgeCount());
    if (auto image = tile->imageView())
        kit::WebImage::sharedManager().setImageWithURL(image, shortcut->imageUrl().value_or(std::string()),
            gfx::Image::named(shortcut->iconPlaceholder().value_or(std::string("FavoriteIcon"))));
    // Captured weakly so the subscription does not keep the tile alive. setItemObservation
    // disposes the previous subscription, so a reused tile follows only its current shortcut.
    std::weak_ptr<QVHomePageCollectionItem> weakTile = tile;
    tile->setItemObservation(shortcut->badgeCountSignal().subscribeNext([weakTile](std::uint32_t count) {
        if (auto t = weakTile.lock())
            t->setBadgeCount(count);
    }));
    return tile;
}

void QVHomePageCollectionCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    auto target = delegate();
    if (!target || !m_viewModel || indexPath.item() < 0 || std::size_t(indexPath.item()) >= m_viewModel->content().size())
        return;
    // The cell itself is passed to the delegate as the tapped view.
    auto keep = shared_from_this();
    target->clickView(std::static_pointer_cast<ui::View>(keep), indexPath.item(), m_viewModel->content()[std::size_t(indexPath.item())]);
}
