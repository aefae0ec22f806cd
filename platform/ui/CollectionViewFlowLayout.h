#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/CollectionViewLayout.h"

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Lines of items, section after section. Vertically, items fill rows left to right and rows
// stack downwards (horizontally: columns top to bottom, stacking to the right). A full line
// spreads its items over the width with the extra space between them, a line of one item
// centres it, the last line of a section keeps the minimum spacing; items are centred across
// their line. Headers and footers take their reference height (width when horizontal) across
// the collection. The collection's delegate may give sizes per item and per section.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create();

    gfx::Size itemSize() const { return m_itemSize; }
    void setItemSize(gfx::Size);
    double minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(double);
    double minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(double);
    gfx::EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(const gfx::EdgeInsets&);
    CollectionViewScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(CollectionViewScrollDirection);
    gfx::Size headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(gfx::Size);
    gfx::Size footerReferenceSize() const { return m_footerSize; }
    void setFooterReferenceSize(gfx::Size);

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect&) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
        const IndexPath&) const override;

protected:
    CollectionViewFlowLayout() = default;

private:
    gfx::Size m_itemSize { 50, 50 };
    double m_lineSpacing { 10 };
    double m_interitemSpacing { 10 };
    gfx::EdgeInsets m_sectionInset;
    CollectionViewScrollDirection m_direction { CollectionViewScrollDirection::Vertical };
    gfx::Size m_headerSize;
    gfx::Size m_footerSize;

    gfx::Size m_contentSize;
    std::vector<CollectionViewLayoutAttributes> m_all;
};

}
