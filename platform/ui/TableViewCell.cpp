#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double Margin = 15;

}

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier)
{
    return View::make<TableViewCell>({ 0, 0, 320, 44 }, style, std::move(reuseIdentifier));
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
}

void TableViewCell::didCreate()
{
    setBackgroundColor(gfx::Color::white());
    setClipsToBounds(true);
    m_contentView = View::create(bounds());
    addSubview(m_contentView);
    m_separator = View::create();
    m_separator->setBackgroundColor(gfx::Color::fromHex(0xC8C7CC));
    addSubview(m_separator);
}

const std::shared_ptr<Label>& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_textLabel->setFont(gfx::Font::systemFontOfSize(17));
        if (m_style == TableViewCellStyle::Value2) {
            m_textLabel->setFont(gfx::Font::systemFontOfSize(15));
            m_textLabel->setTextColor(gfx::Color::fromHex(0x007AFF));
            m_textLabel->setTextAlignment(gfx::TextAlignment::Right);
        }
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    if (m_style == TableViewCellStyle::Default)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = Label::create();
        switch (m_style) {
        case TableViewCellStyle::Value1:
            m_detailTextLabel->setFont(gfx::Font::systemFontOfSize(17));
            m_detailTextLabel->setTextColor(gfx::Color::fromHex(0x8E8E93));
            m_detailTextLabel->setTextAlignment(gfx::TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailTextLabel->setFont(gfx::Font::systemFontOfSize(15));
            break;
        default:
            m_detailTextLabel->setFont(gfx::Font::systemFontOfSize(12));
            break;
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    if (m_style == TableViewCellStyle::Value2)
        return nullptr;
    if (!m_imageView) {
        m_imageView = ImageView::create(gfx::Rect {});
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (view == m_accessoryView)
        return;
    m_accessoryView = std::move(view);
    updateAccessory();
}

void TableViewCell::updateAccessory()
{
    if (m_shownAccessory)
        m_shownAccessory->removeFromSuperview();
    m_shownAccessory = m_accessoryView;
    if (!m_shownAccessory && m_accessoryType != TableViewCellAccessoryType::None) {
        auto mark = Label::create({ 0, 0, 12, 20 });
        bool checkmark = m_accessoryType == TableViewCellAccessoryType::Checkmark;
        mark->setText(checkmark ? "✓" : "›");
        mark->setFont(gfx::Font::systemFontOfSize(checkmark ? 17 : 22));
        mark->setTextColor(checkmark ? tintColor() : gfx::Color::fromHex(0xC7C7CC));
        mark->setTextAlignment(gfx::TextAlignment::Center);
        m_shownAccessory = mark;
    }
    if (m_shownAccessory)
        addSubview(m_shownAccessory);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (view == m_backgroundView)
        return;
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (view == m_selectedBackgroundView)
        return;
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectionBackground();
}

void TableViewCell::updateSelectionBackground()
{
    bool show = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (!show) {
        if (m_selectedBackgroundView)
            m_selectedBackgroundView->removeFromSuperview();
        return;
    }
    if (!m_selectedBackgroundView) {
        m_selectedBackgroundView = View::create();
        m_selectedBackgroundView->setBackgroundColor(gfx::Color::fromHex(0xD9D9D9));
    }
    insertSubviewBelow(m_selectedBackgroundView, m_contentView);
    m_selectedBackgroundView->setFrame(bounds());
}

void TableViewCell::setSelected(bool selected, bool)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateSelectionBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionBackground();
}

void TableViewCell::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    setNeedsLayout();
    if (animated)
        View::animate(0.3, [this] { layoutIfNeeded(); });
    else
        layoutIfNeeded();
}

void TableViewCell::setSeparatorInset(const gfx::EdgeInsets& inset)
{
    if (inset == m_separatorInset)
        return;
    m_separatorInset = inset;
    setNeedsLayout();
}

void TableViewCell::prepareForReuse()
{
    setSelected(false, false);
    setHighlighted(false, false);
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    auto b = bounds();
    double left = m_editing ? EditingIndent : 0;
    double right = m_shownAccessory ? AccessoryWidth : 0;
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
    m_contentView->setFrame({ left, 0, std::max(0.0, b.width() - left - right), b.height() });
    if (m_shownAccessory) {
        auto size = m_shownAccessory->frame().size;
        m_shownAccessory->setFrame({ b.width() - right + (right - size.width) / 2 - 4, (b.height() - size.height) / 2, size.width, size.height });
    }
    m_separator->setFrame({ m_separatorInset.left, b.height() - 0.5,
        std::max(0.0, b.width() - m_separatorInset.left - m_separatorInset.right), 0.5 });
    bringSubviewToFront(m_separator);

    auto content = m_contentView->bounds();
    double x = Margin;
    if (m_imageView && m_imageView->image()) {
        auto size = m_imageView->image()->size();
        m_imageView->setFrame({ Margin, (content.height() - size.height) / 2, size.width, size.height });
        x = Margin * 2 + size.width;
    } else if (m_imageView) {
        m_imageView->setFrame({});
    }
    double width = std::max(0.0, content.width() - x - Margin);
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel)
            m_textLabel->setFrame({ x, 0, width, content.height() });
        break;
    case TableViewCellStyle::Value1: {
        double detailWidth = m_detailTextLabel ? std::min(width, m_detailTextLabel->sizeThatFits({}).width) : 0;
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ content.width() - Margin - detailWidth, 0, detailWidth, content.height() });
        if (m_textLabel)
            m_textLabel->setFrame({ x, 0, std::max(0.0, width - detailWidth - (detailWidth > 0 ? 8 : 0)), content.height() });
        break;
    }
    case TableViewCellStyle::Value2:
        if (m_textLabel)
            m_textLabel->setFrame({ Margin, 0, 76, content.height() });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ 97, 0, std::max(0.0, content.width() - 97 - Margin), content.height() });
        break;
    case TableViewCellStyle::Subtitle: {
        double top = m_textLabel ? m_textLabel->sizeThatFits({}).height : 0;
        double bottom = m_detailTextLabel ? m_detailTextLabel->sizeThatFits({}).height : 0;
        double y = (content.height() - top - bottom) / 2;
        if (m_textLabel)
            m_textLabel->setFrame({ x, y, width, top });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ x, y + top, width, bottom });
        break;
    }
    }
}

}
