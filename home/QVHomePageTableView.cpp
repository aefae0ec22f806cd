/*
 * Creates the home list's grouped table and marks its section headers and footers as visible or
 * not.
 */
#include "home/QVHomePageTableView.h"

#include "home/QVHomePageBaseCell.h"
#include "home/QVHomePageHeaderFooterBannerView.h"

std::shared_ptr<QVHomePageTableView> QVHomePageTableView::create(const gfx::Rect& frame)
{
    return View::make<QVHomePageTableView>(frame);
}

void QVHomePageTableView::checkVisibleSections()
{
    auto visibleRect = bounds();
    // Views of any other type, and null views where a section has no header or footer, are left
    // unchanged because the cast yields null.
    auto mark = [&](const std::shared_ptr<ui::View>& view, const gfx::Rect& rect) {
        if (auto banner = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(view))
            banner->setIsVisible(rect.intersects(visibleRect));
        else if (auto cell = std::dynamic_pointer_cast<QVHomePageBaseCell>(view))
            cell->setIsVisible(rect.intersects(visibleRect));
    };
    for (std::ptrdiff_t section = 0, n = numberOfSections(); section < n; ++section) {
        mark(headerViewForSection(section), rectForHeaderInSection(section));
        mark(footerViewForSection(section), rectForFooterInSection(section));
    }
}
