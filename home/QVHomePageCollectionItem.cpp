/*
 * Builds a shortcut tile's icon, title and corner badge, and manages the badge count and the
 * single subscription a tile keeps. The badge label starts hidden and shows only a non-zero count,
 * capped at 99. setItemObservation disposes the previous subscription before keeping a new one.
 * Reuse and destruction both end the current subscription.
 */
#include "home/QVHomePageCollectionItem.h"

#include "platform/foundation/StringUtils.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVHomePageCollectionItem)

std::shared_ptr<QVHomePageCollectionItem> QVHomePageCollectionItem::create(const gfx::Rect& frame)
{
    return View::make<QVHomePageCollectionItem>(frame);
}

QVHomePageCollectionItem::~QVHomePageCollectionItem()
{
    // Ends the badge subscription so it no longer updates the tile once the tile is gone.
    if (m_itemObservation)
        m_itemObservation->dispose();
}

void QVHomePageCollectionItem::didCreate()
{
    ui::CollectionViewCell::didCreate();
    setReuseIdentifier(ReuseIdentifier);
    auto content = contentView();
    auto image = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(image);
    // The title may run wider than the tile; it stays centred under the icon.
    auto title = ui::Label::create(gfx::Rect { -20, 44, 80, 15.5 });
    title->setFont(F2());
    title->setTextColor(C6());
    title->setTextAlignment(gfx::TextAlignment::Center);
    content->addSubview(title);
    // Sits over the icon's top-right corner: x from 28 to 46 against the 40-wide icon, starting 4
    // points above it.
    auto badge = ui::Label::create(gfx::Rect { 28, -4, 18, 14 });
    badge->setFont(F0());
    badge->setTextColor(C0());
    badge->setTextAlignment(gfx::TextAlignment::Center);
    badge->setBackgroundColor(C7());
    badge->layer()->setCornerRadius(7);
    badge->setClipsToBounds(true);
    badge->setHidden(true);
    content->addSubview(badge);
    m_imageView = image;
    m_titleLab = title;
    m_badgeLab = badge;
}

void QVHomePageCollectionItem::setBadgeCount(std::uint32_t count)
{
    // For example, 150 is kept as 99. A count equal to the one already kept changes nothing.
    count = std::min(count, MaxBadgeCount);
    if (count == m_badgeCount)
        return;
    m_badgeCount = count;
    if (auto badge = badgeLab()) {
        badge->setHidden(count == 0);
        badge->setText(fnd::format("%d", count));
    }
}

void QVHomePageCollectionItem::setItemObservation(std::shared_ptr<rx::Disposable> observation)
{
    if (m_itemObservation)
        m_itemObservation->dispose();
    m_itemObservation = std::move(observation);
}

void QVHomePageCollectionItem::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Drops the old shortcut's subscription before the tile is filled again.
    setItemObservation(nullptr);
}
