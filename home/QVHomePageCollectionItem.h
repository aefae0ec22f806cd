#pragma once

#include "platform/foundation/Properties.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>

// One shortcut tile (reuse identifier "QVHomePageCollectionItem"): a 40-point icon, its title
// below and a red count badge on the icon's corner, hidden while the count is 0.
class QVHomePageCollectionItem : public ui::CollectionViewCell {
    CM_PROPERTIES(QVHomePageCollectionItem, ui::CollectionViewCell, (accessor, std::uint32_t, badgeCount, setBadgeCount));

public:
    static constexpr const char* ReuseIdentifier = "QVHomePageCollectionItem";
    static constexpr std::uint32_t MaxBadgeCount = 99;

    static std::shared_ptr<QVHomePageCollectionItem> create(const gfx::Rect& frame = { 0, 0, 40, 59.5 });
    ~QVHomePageCollectionItem() override;

    // 40 x 59.5 points.
    static gfx::Size itemSize() { return { 40, 59.5 }; }

    std::shared_ptr<ui::ImageView> imageView() const { return m_imageView.lock(); }
    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    std::shared_ptr<ui::Label> badgeLab() const { return m_badgeLab.lock(); }

    std::uint32_t badgeCount() const { return m_badgeCount; }
    // Keeps min(count, 99); a changed value shows it ("%d"), or hides the badge for 0.
    void setBadgeCount(std::uint32_t count);

    // Keeps a subscription that ends when the tile is reused or goes (the item's badge).
    void setItemObservation(std::shared_ptr<rx::Disposable>);
    void prepareForReuse() override;

protected:
    QVHomePageCollectionItem() = default;
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::ImageView> m_imageView;
    std::weak_ptr<ui::Label> m_titleLab;
    std::weak_ptr<ui::Label> m_badgeLab;
    std::uint32_t m_badgeCount { 0 };
    std::shared_ptr<rx::Disposable> m_itemObservation;
};
