/*
 * Builds a section header or footer view: a content view over the bounds holding one text label
 * inset TextInset on each side, plus a measure of the extra height a multi-line title needs.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

namespace ui {

namespace {

gfx::Font textFont() { return gfx::Font::systemFontOfSize(14); }

}

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterView::create(std::string reuseIdentifier)
{
    return View::make<TableViewHeaderFooterView>({ 0, 0, 320, 22 }, std::move(reuseIdentifier));
}

double TableViewHeaderFooterView::heightBeyondFirstLine(const std::string& text, double width)
{
    if (text.empty())
        return 0;
    gfx::TextLayoutOptions options;
    // Widths up to 2 * TextInset leave no room, so the wrap width is 0 rather than negative; e.g.
    // 320 gives 290.
    options.maxWidth = width > 2 * TextInset ? width - 2 * TextInset : 0;
    options.font = textFont();
    gfx::TextLayout whole(text, options);
    if (whole.lineCount() < 2)
        return 0;
    // The height of the same text cut to one line, taken from the full layout's height, leaves the
    // height of the lines after the first.
    options.maxLines = 1;
    return whole.size().height - gfx::TextLayout(text, options).size().height;
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier))
{
}

void TableViewHeaderFooterView::didCreate()
{
    setBackgroundColor(gfx::Color::fromHex(0xF7F7F7));
    m_contentView = View::create(bounds());
    addSubview(m_contentView);
    m_textLabel = Label::create();
    m_textLabel->setFont(textFont());
    m_textLabel->setTextColor(gfx::Color::fromHex(0x6D6D72));
    m_contentView->addSubview(m_textLabel);
}

void TableViewHeaderFooterView::layoutSubviews()
{
    View::layoutSubviews();
    auto b = bounds();
    m_contentView->setFrame(b);
    m_textLabel->setFrame({ TextInset, 0, b.width() > 2 * TextInset ? b.width() - 2 * TextInset : 0, b.height() });
}

}
