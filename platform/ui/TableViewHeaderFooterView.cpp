#include "platform/ui/TableViewHeaderFooterView.h"

namespace ui {

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterView::create(std::string reuseIdentifier)
{
    return View::make<TableViewHeaderFooterView>({ 0, 0, 320, 22 }, std::move(reuseIdentifier));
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
    m_textLabel->setFont(gfx::Font::systemFontOfSize(14));
    m_textLabel->setTextColor(gfx::Color::fromHex(0x6D6D72));
    m_contentView->addSubview(m_textLabel);
}

void TableViewHeaderFooterView::layoutSubviews()
{
    View::layoutSubviews();
    auto b = bounds();
    m_contentView->setFrame(b);
    m_textLabel->setFrame({ 15, 0, b.width() > 30 ? b.width() - 30 : 0, b.height() });
}

}
