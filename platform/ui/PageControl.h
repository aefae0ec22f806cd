#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace ui {

// A row of page dots, the current one in its own colour. A tap on the left or right half
// steps one page back or forward and calls the value-changed handler.
class PageControl : public View {
public:
    static std::shared_ptr<PageControl> create(const gfx::Rect& frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int);
    // Kept within 0 ... numberOfPages - 1.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int);
    // With one page or none, nothing is drawn and touches pass by.
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool);
    gfx::Color pageIndicatorTintColor() const { return m_pageColor; }
    void setPageIndicatorTintColor(const gfx::Color&);
    gfx::Color currentPageIndicatorTintColor() const { return m_currentColor; }
    void setCurrentPageIndicatorTintColor(const gfx::Color&);
    void setValueChangedHandler(std::function<void(int page)> handler) { m_valueChanged = std::move(handler); }

    static constexpr double DotDiameter = 7;
    static constexpr double DotSpacing = 9;
    // The size the dots of that many pages take (37 points high).
    static gfx::Size sizeForNumberOfPages(int);
    // The rectangle of a page's dot in the bounds space.
    gfx::Rect dotRect(int page) const;

    gfx::Size sizeThatFits(gfx::Size) const override { return sizeForNumberOfPages(m_numberOfPages); }
    void drawRect(gfx::Painter&, const gfx::Rect&) override;
    std::shared_ptr<View> hitTest(gfx::Point, const Event* = nullptr) override;
    void touchesEnded(const TouchSet&, const Event&) override;

protected:
    PageControl() = default;
    friend class View;

private:
    bool isSuppressed() const { return m_hidesForSinglePage && m_numberOfPages <= 1; }

    int m_numberOfPages { 0 };
    int m_currentPage { 0 };
    bool m_hidesForSinglePage { false };
    gfx::Color m_pageColor { gfx::Color::white().withAlpha(0.2) };
    gfx::Color m_currentColor { gfx::Color::white() };
    std::function<void(int)> m_valueChanged;
};

}
