/*
 * Shows the top item of a stack of navigation items as a bar: a title or custom title view, a back
 * button taken from the item below, and the top item's left and right button items. A change to
 * the stack, an item, the tint, the title attributes or the back indicator tears these subviews
 * down and builds them again in rebuild. rebuild then forces layoutSubviews, which places them in
 * the bottom ContentHeight strip of the bounds. Default looks come from a shared Appearance that
 * is copied at creation. An optional weak delegate can refuse pushes and pops and is told of them
 * afterwards.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/detail/TapView.h"

namespace ui {

namespace {

constexpr double EdgeMargin = 8;
constexpr double ItemSpacing = 8;
const gfx::Color DefaultBarColor { 0.97, 0.97, 0.97, 1 };

gfx::Font itemFont(bool bold) { return gfx::Font::systemFontOfSize(17, bold ? gfx::FontWeight::Semibold : gfx::FontWeight::Regular); }

}

NavigationBar::Appearance& NavigationBar::appearance()
{
    // All bars share one Appearance. didCreate copies it, so later edits affect only bars created
    // afterwards.
    static Appearance shared;
    return shared;
}

std::shared_ptr<NavigationBar> NavigationBar::create(const gfx::Rect& frame)
{
    return View::make<NavigationBar>(frame);
}

NavigationBar::NavigationBar() = default;

void NavigationBar::didCreate()
{
    auto& look = appearance();
    // When translucency is unset, the bar is translucent.
    m_translucent = look.translucent.value_or(true);
    m_barTintColor = look.barTintColor;
    if (look.titleTextAttributes)
        m_titleAttributes = *look.titleTextAttributes;
    m_backIndicator = look.backIndicatorImage;
    m_backIndicatorMask = look.backIndicatorTransitionMaskImage;
    m_shadowImage = look.shadowImage;
    m_backgroundImage = look.backgroundImage;
    // The tint is set here, before any subview exists; tintColorDidChange checks for that case.
    if (look.tintColor)
        setTintColor(look.tintColor);

    // The background view is added first, so it sits under every other subview. It ignores
    // touches, resizes with the bar and carries the background image and the hairline.
    m_background = View::create(bounds());
    m_background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_background->setUserInteractionEnabled(false);
    addSubview(m_background);
    m_backgroundImageView = ImageView::create(m_background->bounds());
    m_backgroundImageView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_background->addSubview(m_backgroundImageView);
    // The 0.5-high hairline starts at y = bounds height, just below the bar, and the flexible top
    // margin keeps it there as the bar resizes.
    m_hairline = ImageView::create(gfx::Rect(0, bounds().height(), bounds().width(), 0.5));
    m_hairline->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    m_background->addSubview(m_hairline);
    m_titleLabel = Label::create();
    m_titleLabel->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(m_titleLabel);
    // Both calls use the subviews made above, so they come last.
    updateBackground();
    rebuild();
}

void NavigationBar::updateBackground()
{
    // A background image replaces the bar's colour: an empty or clear image leaves the bar clear.
    m_background->setBackgroundColor(m_backgroundImage ? gfx::Color::clear() : m_barTintColor.value_or(DefaultBarColor));
    m_backgroundImageView->setImage(m_backgroundImage);
    // Without a shadow image the hairline uses a black fill at 30% alpha.
    m_hairline->setImage(m_shadowImage ? m_shadowImage : gfx::Image::withColor(gfx::Color(0, 0, 0, 0.3)));
}

bool NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool)
{
    if (!item)
        return false;
    // Keeps the bar alive while the delegate runs, since a callback may drop the last other
    // reference to it.
    auto protect = sharedView();
    // The delegate is held weakly. With no delegate this check never blocks the push.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldPushItem(*this, item))
        return false;
    m_items.push_back(item);
    itemsDidChange();
    if (auto delegate = m_delegate.lock())
        delegate->didPushItem(*this, item);
    return true;
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool)
{
    auto item = topItem();
    if (!item)
        return nullptr;
    auto protect = sharedView();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldPopItem(*this, item))
        return nullptr;
    // The delegate may have changed the stack during shouldPopItem, so the code checks that the
    // item is still on top before removing it.
    if (m_items.empty() || m_items.back() != item)
        return nullptr;
    m_items.pop_back();
    itemsDidChange();
    if (auto delegate = m_delegate.lock())
        delegate->didPopItem(*this, item);
    return item;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool)
{
    // The lists are compared pointer by pointer, in order; an equal list does nothing. The
    // delegate is never called from here.
    if (m_items == items)
        return;
    m_items = std::move(items);
    itemsDidChange();
}

void NavigationBar::itemsDidChange()
{
    std::weak_ptr<View> weakSelf = sharedView();
    for (auto& item : m_items) {
        // The handler holds the bar weakly so the items do not keep it alive. Any change to an
        // item rebuilds the whole bar.
        item->setChangeHandler([weakSelf] {
            if (auto self = std::static_pointer_cast<NavigationBar>(weakSelf.lock()))
                self->rebuild();
        });
    }
    rebuild();
}

std::optional<std::string> NavigationBar::backButtonTitle() const
{
    auto top = topItem();
    auto back = backItem();
    // There is no back button when no item lies below the top one, when the top item hides it, or
    // when the top item has left items of its own.
    if (!top || !back || top->hidesBackButton() || !top->leftBarButtonItems().empty())
        return std::nullopt;
    // The title comes, in order, from the lower item's back button item, then its non-empty title,
    // then "Back".
    if (auto& item = back->backBarButtonItem())
        return item->title();
    if (!back->title().empty())
        return back->title();
    return std::string("Back");
}

std::vector<std::shared_ptr<View>> NavigationBar::barButtonViews() const
{
    auto views = m_leftViews;
    views.insert(views.end(), m_rightViews.begin(), m_rightViews.end());
    return views;
}

void NavigationBar::tapBackButton()
{
    // The tap may come from a button built before the state changed, so the rules are checked
    // again.
    if (!backButtonTitle())
        return;
    popNavigationItem(true);
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item)
{
    // A custom view is used as it is, with no tap handling or enabled styling added.
    if (item->customView())
        return item->customView();
    std::weak_ptr<BarButtonItem> weakItem = item;
    // The tap view holds the item weakly, so once the item is gone a tap does nothing.
    auto view = detail::TapView::create({}, [weakItem] {
        if (auto item = weakItem.lock())
            item->tap();
    });
    gfx::Color color = item->tintColor().value_or(tintColor());
    if (item->image()) {
        auto image = ImageView::create(item->image());
        // Centres the image in the ContentHeight strip: a 22-high image sits at (ContentHeight -
        // 22) / 2.
        image->setFrame({ 0, (ContentHeight - image->frame().height()) / 2, image->frame().width(), image->frame().height() });
        view->setFrame({ 0, 0, image->frame().width(), ContentHeight });
        view->addSubview(image);
    } else {
        auto label = Label::create();
        // Done items get the semibold font. The item's own tint takes precedence over the bar's.
        label->setFont(itemFont(item->style() == BarButtonItemStyle::Done));
        label->setTextColor(color);
        label->setText(item->title());
        label->sizeToFit();
        label->setFrame({ 0, 0, label->frame().width(), ContentHeight });
        view->setFrame({ 0, 0, label->frame().width(), ContentHeight });
        view->addSubview(label);
    }
    // Disabled items are dimmed and take no touches.
    view->setAlpha(item->isEnabled() ? 1.0 : 0.35);
    view->setUserInteractionEnabled(item->isEnabled());
    return view;
}

void NavigationBar::rebuild()
{
    // Every view from the previous rebuild is removed and its reference cleared before anything is
    // made again, so nothing is shown twice.
    for (auto& view : m_leftViews)
        view->removeFromSuperview();
    for (auto& view : m_rightViews)
        view->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    if (m_titleView)
        m_titleView->removeFromSuperview();
    m_titleView = nullptr;
    if (m_backButton)
        m_backButton->removeFromSuperview();
    m_backButton = nullptr;
    m_backLabel = nullptr;

    auto top = topItem();
    m_titleLabel->setFont(m_titleAttributes.font.value_or(gfx::Font::systemFontOfSize(17, gfx::FontWeight::Semibold)));
    m_titleLabel->setTextColor(m_titleAttributes.color.value_or(gfx::Color::black()));
    m_titleLabel->setText(top && !top->titleView() ? top->title() : std::string());
    // The label is kept but hidden when there is no item or when the top item brings its own title
    // view.
    m_titleLabel->setHidden(!top || top->titleView());
    // With no item only the title label remains, and layout runs at once.
    if (!top) {
        setNeedsLayout();
        layoutIfNeeded();
        return;
    }
    if (top->titleView()) {
        m_titleView = top->titleView();
        addSubview(m_titleView);
    }
    if (auto backTitle = backButtonTitle()) {
        std::weak_ptr<View> weakSelf = sharedView();
        auto button = detail::TapView::create({}, [weakSelf] {
            if (auto self = std::static_pointer_cast<NavigationBar>(weakSelf.lock()))
                self->tapBackButton();
        });
        double x = 0;
        // x is where the back title starts: past the indicator image or the chevron, plus a
        // 4-point gap. layoutSubviews relies on this gap to shrink the button to the arrow alone.
        if (m_backIndicator) {
            auto indicator = ImageView::create(m_backIndicator);
            indicator->setFrame({ 0, (ContentHeight - indicator->frame().height()) / 2, indicator->frame().width(), indicator->frame().height() });
            button->addSubview(indicator);
            x = indicator->frame().width() + 4;
        } else {
            auto chevron = Label::create();
            chevron->setFont(gfx::Font::systemFontOfSize(30));
            chevron->setTextColor(tintColor());
            chevron->setText("\u2039");
            chevron->sizeToFit();
            chevron->setFrame({ 0, 0, chevron->frame().width(), ContentHeight - 4 });
            button->addSubview(chevron);
            x = chevron->frame().width() + 4;
        }
        m_backLabel = Label::create();
        m_backLabel->setFont(itemFont(false));
        m_backLabel->setTextColor(tintColor());
        m_backLabel->setText(*backTitle);
        m_backLabel->sizeToFit();
        m_backLabel->setFrame({ x, 0, m_backLabel->frame().width(), ContentHeight });
        button->addSubview(m_backLabel);
        // The button's width covers both the arrow and the title.
        button->setFrame({ 0, 0, x + m_backLabel->frame().width(), ContentHeight });
        m_backButton = button;
        addSubview(button);
    }
    for (auto& item : top->leftBarButtonItems()) {
        m_leftViews.push_back(viewForItem(item));
        addSubview(m_leftViews.back());
    }
    for (auto& item : top->rightBarButtonItems()) {
        m_rightViews.push_back(viewForItem(item));
        addSubview(m_rightViews.back());
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    double width = bounds().width();
    // Content fills the bottom ContentHeight of the bounds, and any extra height stays empty above
    // it.
    double top = bounds().height() - ContentHeight;
    double left = EdgeMargin;
    auto place = [&](const std::shared_ptr<View>& view, double x) {
        auto size = view->frame().size;
        // A view taller than the strip is cut to the strip's height, and every view is centred in
        // the strip.
        double height = std::min(size.height, ContentHeight);
        view->setFrame({ x, top + (ContentHeight - height) / 2, size.width, height });
    };
    double right = width - EdgeMargin;
    // Right items are placed from the right edge inwards, so the first one is rightmost. When the
    // loop ends, right is the inner limit of the right side.
    for (auto& view : m_rightViews) {
        right -= view->frame().width();
        place(view, right);
        right -= ItemSpacing;
    }
    if (m_backButton) {
        // A title that does not fit beside the back title takes its room: the arrow stays.
        if (m_backLabel) {
            double withTitle = m_backLabel->frame().maxX();
            double arrowOnly = std::max(0.0, m_backLabel->frame().minX() - 4);
            double titleWidth = m_titleLabel->isHidden() ? 0 : m_titleLabel->sizeThatFits({ 0, 0 }).width;
            // For example, width 375 and one 40-wide right item give right = 319. With left at 8,
            // a back button 80 wide leaves 319 - 96 = 223 for the title. A 250-wide title
            // therefore hides the back title, and the button shrinks to its label's x minus 4.
            bool fits = titleWidth <= right - (left + withTitle + ItemSpacing);
            m_backLabel->setHidden(!fits);
            auto frame = m_backButton->frame();
            m_backButton->setFrame({ frame.x(), frame.y(), fits ? withTitle : arrowOnly, frame.height() });
        }
        place(m_backButton, left);
        left += m_backButton->frame().width() + ItemSpacing;
    }
    for (auto& view : m_leftViews) {
        place(view, left);
        left += view->frame().width() + ItemSpacing;
    }
    // The title is centred on the bar when it fits between the sides, else in the space left.
    double room = std::max(0.0, std::min(width / 2 - left, right - width / 2)) * 2;
    if (m_titleView) {
        auto size = m_titleView->frame().size;
        double w = std::min(size.width, std::max(room, right - left));
        // A view that fits the room is centred on the bar; otherwise it starts at left.
        place(m_titleView, room >= w ? (width - w) / 2 : left);
        m_titleView->setFrame({ m_titleView->frame().x(), m_titleView->frame().y(), w, m_titleView->frame().height() });
    }
    auto titleSize = m_titleLabel->sizeThatFits({ 0, 0 });
    double titleWidth = std::min(titleSize.width, std::max(0.0, right - left));
    // With the numbers above, a 150-wide title goes at (375 - 150) / 2 = 112.5. A 200-wide title
    // starts at 104, with its width capped at right - left = 215.
    double titleX = titleWidth <= room ? (width - titleWidth) / 2 : left;
    m_titleLabel->setFrame({ titleX, top, titleWidth, ContentHeight });
}

void NavigationBar::tintColorDidChange()
{
    View::tintColorDidChange();
    // m_titleLabel is null until didCreate builds it, and didCreate sets the tint before that.
    // Once it exists, a tint change remakes the tint-coloured labels.
    if (m_titleLabel)
        rebuild();
}

void NavigationBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color)
{
    // Changes to the colour, shadow image and background image only restyle the background. Title
    // attributes and the back indicator need a rebuild, since they shape the built views.
    if (m_barTintColor == color)
        return;
    m_barTintColor = color;
    updateBackground();
}

void NavigationBar::setTitleTextAttributes(const gfx::TextAttributes& attributes)
{
    if (m_titleAttributes == attributes)
        return;
    m_titleAttributes = attributes;
    rebuild();
}

void NavigationBar::setBackIndicatorImage(std::shared_ptr<gfx::Image> image)
{
    if (m_backIndicator == image)
        return;
    m_backIndicator = std::move(image);
    rebuild();
}

void NavigationBar::setShadowImage(std::shared_ptr<gfx::Image> image)
{
    if (m_shadowImage == image)
        return;
    m_shadowImage = std::move(image);
    updateBackground();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<gfx::Image> image)
{
    if (m_backgroundImage == image)
        return;
    m_backgroundImage = std::move(image);
    updateBackground();
}

}
