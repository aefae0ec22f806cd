/*
 * Implements a button control built from three subviews made in didCreate: a background image
 * view, an image view and a title label. Titles, title colours, images, background images and
 * attributed titles are stored per control state. A lookup uses the exact state's entry, else the
 * normal state's. Each setter and each state change calls updateContent, which pushes the current
 * state's values into the subviews. layoutSubviews then places the image and title side by side in
 * the content rect, and sizeThatFits adds their sizes to the content insets.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Button> Button::create(ButtonType type, const gfx::Rect& frame) { return make<Button>(frame, type); }

Button::Button(ButtonType type) : m_type(type) { }

void Button::didCreate()
{
    m_backgroundView = ImageView::create(bounds());
    m_backgroundView->setHidden(true);
    // The subviews take no touches, so touches land on the button itself.
    m_backgroundView->setUserInteractionEnabled(false);
    addSubview(m_backgroundView);
    m_imageView = ImageView::create(gfx::Rect {});
    m_imageView->setUserInteractionEnabled(false);
    addSubview(m_imageView);
    m_titleLabel = Label::create();
    m_titleLabel->setUserInteractionEnabled(false);
    m_titleLabel->setFont(gfx::Font::systemFontOfSize(15));
    addSubview(m_titleLabel);
    updateContent();
}

template<class T>
const T* Button::lookup(const std::map<unsigned, T>& table, unsigned state)
{
    // Matches the state value exactly, not bit by bit. Highlighted|Disabled with no entry of its
    // own falls back to the ControlStateNormal entry, and null comes back when neither exists.
    if (auto it = table.find(state); it != table.end())
        return &it->second;
    if (auto it = table.find(ControlStateNormal); it != table.end())
        return &it->second;
    return nullptr;
}

void Button::setTitle(std::optional<std::string> title, unsigned state)
{
    // Passing nullopt erases the entry, so that state falls back to the normal one.
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const
{
    if (auto* t = lookup(m_titles, state))
        return *t;
    return std::nullopt;
}

void Button::setTitleColor(std::optional<gfx::Color> color, unsigned state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    updateContent();
}

gfx::Color Button::titleColorForState(unsigned state) const
{
    if (auto* c = lookup(m_titleColors, state))
        return *c;
    // Without an entry for the state or for normal: Custom buttons use white, disabled states
    // half-transparent grey, and the rest the tint colour. Highlighted cuts the tint's alpha to a
    // fifth, so 1 becomes 0.2.
    if (m_type == ButtonType::Custom)
        return gfx::Color::white();
    if (state & ControlStateDisabled)
        return gfx::Color::fromWhite(0.5, 0.5);
    gfx::Color tint = tintColor();
    if (state & ControlStateHighlighted)
        tint.alpha *= 0.2;
    return tint;
}

void Button::setImage(std::shared_ptr<gfx::Image> image, unsigned state)
{
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateContent();
}

std::shared_ptr<gfx::Image> Button::imageForState(unsigned state) const
{
    auto* i = lookup(m_images, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(std::shared_ptr<gfx::Image> image, unsigned state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    updateContent();
}

std::shared_ptr<gfx::Image> Button::backgroundImageForState(unsigned state) const
{
    auto* i = lookup(m_backgroundImages, state);
    return i ? *i : nullptr;
}

void Button::setAttributedTitle(std::optional<gfx::AttributedString> title, unsigned state)
{
    if (title)
        m_attributedTitles[state] = std::move(*title);
    else
        m_attributedTitles.erase(state);
    updateContent();
}

std::optional<gfx::AttributedString> Button::attributedTitleForState(unsigned state) const
{
    if (auto* t = lookup(m_attributedTitles, state))
        return *t;
    return std::nullopt;
}

void Button::setContentEdgeInsets(const gfx::EdgeInsets& insets)
{
    if (m_contentInsets == insets)
        return;
    m_contentInsets = insets;
    // Content insets enter sizeThatFits, so the intrinsic size changes. Title and image insets
    // only move the subviews, so they just request layout.
    invalidateIntrinsicContentSize();
}

void Button::setTitleEdgeInsets(const gfx::EdgeInsets& insets)
{
    if (m_titleInsets == insets)
        return;
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::EdgeInsets& insets)
{
    if (m_imageInsets == insets)
        return;
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    Control::stateDidChange();
    updateContent();
}

void Button::updateContent()
{
    // Setters can run before didCreate has made the subviews. Until then there is nothing to
    // update.
    if (!m_titleLabel)
        return;
    unsigned s = state();
    m_titleLabel->setTextColor(titleColorForState(s));
    // An attributed title takes precedence over the plain title for the same state.
    if (auto attributed = attributedTitleForState(s))
        m_titleLabel->setAttributedText(std::move(attributed));
    else
        m_titleLabel->setText(titleForState(s).value_or(""));
    m_imageView->setImage(imageForState(s));
    auto background = backgroundImageForState(s);
    m_backgroundView->setImage(background);
    // The background view is hidden whenever the state has no background image.
    m_backgroundView->setHidden(!background);
    invalidateIntrinsicContentSize();
}

gfx::Size Button::titleSize() const
{
    // An empty title measures as zero, so layout and sizing treat the button as having only an
    // image.
    if (m_titleLabel->text().empty())
        return {};
    return m_titleLabel->sizeThatFits({ 0, 0 });
}

gfx::Size Button::imageSize() const
{
    auto image = m_imageView->image();
    return image ? image->size() : gfx::Size {};
}

double Button::blockStart(const gfx::Rect& area, double blockWidth) const
{
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left:
        return area.minX();
    case ControlContentHorizontalAlignment::Right:
        return area.maxX() - blockWidth;
    default:
        return area.midX() - blockWidth / 2;
    }
}

double Button::placeVertically(const gfx::Rect& area, double height) const
{
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Top:
        return area.minY();
    case ControlContentVerticalAlignment::Bottom:
        return area.maxY() - height;
    default:
        return area.midY() - height / 2;
    }
}

gfx::Rect Button::imageRectForContentRect(const gfx::Rect& content) const
{
    gfx::Size image = imageSize();
    // Without an image, the image view collapses to a zero rect at the centre of the content.
    if (image.width <= 0 && image.height <= 0)
        return { content.midX(), content.midY(), 0, 0 };
    gfx::Size title = titleSize();
    gfx::Rect area = content.inset(m_imageInsets);
    // The block is the image plus as much title as fits beside it. With content width 100, image
    // 20 and title 120, the block is 20 + 80 = 100. The image sits at the block's start, so image
    // and title are aligned together.
    double block = image.width + std::min(title.width, std::max(0.0, content.width() - image.width));
    return { blockStart(area, block), placeVertically(area, image.height), image.width, image.height };
}

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& content) const
{
    gfx::Size title = titleSize();
    if (title.width <= 0)
        return { content.midX(), content.midY(), 0, 0 };
    gfx::Size image = imageSize();
    gfx::Rect area = content.inset(m_titleInsets);
    // The title is narrowed to the inset area minus the image width, and shortened to the area's
    // height.
    double width = std::min(title.width, std::max(0.0, area.width() - image.width));
    double height = std::min(title.height, std::max(0.0, area.height()));
    // Right alignment puts the title flush right. Otherwise it follows the image inside the same
    // block: centred in an area from 0 to 100, with image 20 and title 30, the block starts at 25
    // and the title at 45.
    double x = contentHorizontalAlignment() == ControlContentHorizontalAlignment::Right ? area.maxX() - width
                                                                                       : blockStart(area, image.width + width) + image.width;
    return { x, placeVertically(area, height), width, height };
}

void Button::layoutSubviews()
{
    gfx::Rect content = contentRectForBounds(bounds());
    // The background fills the whole bounds, not the inset content rect.
    m_backgroundView->setFrame(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

gfx::Size Button::sizeThatFits(gfx::Size) const
{
    gfx::Size title = titleSize(), image = imageSize();
    // The proposed size is ignored: width is title plus image plus horizontal insets, height the
    // taller of the two plus vertical insets. The current background image can only enlarge the
    // result.
    gfx::Size size { title.width + image.width + m_contentInsets.horizontal(),
        std::max(title.height, image.height) + m_contentInsets.vertical() };
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

gfx::Size Button::intrinsicContentSize() const { return sizeThatFits({}); }

}
