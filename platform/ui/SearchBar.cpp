/*
 * Wraps a text field and a cancel button into a search bar and turns their events into search bar
 * delegate calls. Editing callbacks pass through the private FieldDelegate, while text edits and
 * cancel taps arrive through closures added as control targets. All of them reach the bar through
 * weak pointers, so events for a bar that is gone are dropped. Layout places the field beside the
 * cancel button when the button shows.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

namespace ui {

class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    // Holds the bar weakly because the bar owns this object, so a strong pointer would keep both
    // alive.
    explicit FieldDelegate(std::weak_ptr<SearchBar> bar) : m_bar(std::move(bar)) { }

    bool shouldBeginEditing(TextField&) override
    {
        auto bar = m_bar.lock();
        auto d = bar ? bar->delegate() : nullptr;
        // With no bar or no delegate, editing may begin.
        return !d || d->searchBarShouldBeginEditing(*bar);
    }
    void didBeginEditing(TextField&) override
    {
        if (auto bar = m_bar.lock(); bar && bar->delegate())
            bar->delegate()->searchBarTextDidBeginEditing(*bar);
    }
    bool shouldEndEditing(TextField&) override
    {
        auto bar = m_bar.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->searchBarShouldEndEditing(*bar);
    }
    void didEndEditing(TextField&) override
    {
        if (auto bar = m_bar.lock(); bar && bar->delegate())
            bar->delegate()->searchBarTextDidEndEditing(*bar);
    }
    bool shouldReturn(TextField&) override
    {
        if (auto bar = m_bar.lock(); bar && bar->delegate())
            bar->delegate()->searchBarSearchButtonClicked(*bar);
        // Returns true whether or not a delegate heard the search button.
        return true;
    }

private:
    std::weak_ptr<SearchBar> m_bar;
};

std::shared_ptr<SearchBar> SearchBar::create(const gfx::Rect& frame) { return View::make<SearchBar>(frame); }

SearchBar::~SearchBar() = default;

void SearchBar::didCreate()
{
    // The closures and the field delegate capture this weak pointer; they live in objects the bar
    // owns, so a strong capture would form a cycle.
    std::weak_ptr<SearchBar> weak = std::static_pointer_cast<SearchBar>(sharedView());
    m_field = TextField::create();
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setReturnKeyType(ReturnKeyType::Search);
    m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    m_field->setBackgroundColor(gfx::Color::fromHex(0xE3E3E8));
    m_fieldDelegate = std::make_shared<FieldDelegate>(weak);
    m_field->setDelegate(m_fieldDelegate);
    m_field->addTarget(
        [weak](Control&) {
            auto bar = weak.lock();
            if (bar && bar->delegate())
                bar->delegate()->textDidChange(*bar, bar->text());
        },
        ControlEventEditingChanged);
    addSubview(m_field);

    m_cancel = Button::create(ButtonType::System);
    m_cancel->setTitle(std::string("取消"));
    m_cancel->setHidden(true);
    m_cancel->addTarget(
        [weak](Control&) {
            auto bar = weak.lock();
            if (bar && bar->delegate())
                bar->delegate()->searchBarCancelButtonClicked(*bar);
        },
        ControlEventTouchUpInside);
    addSubview(m_cancel);
    setBackgroundColor(gfx::Color::fromHex(0xC9C9CE));
}

void SearchBar::setText(std::string text) { m_field->setText(std::move(text)); }

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) { m_field->setPlaceholder(std::move(placeholder)); }

void SearchBar::setSearchBarStyle(SearchBarStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Default and Prominent share one color; only Minimal goes clear.
    setBackgroundColor(style == SearchBarStyle::Minimal ? gfx::Color::clear() : gfx::Color::fromHex(0xC9C9CE));
}

void SearchBar::setShowsCancelButton(bool shows, bool animated)
{
    if (shows == m_showsCancel)
        return;
    m_showsCancel = shows;
    m_cancel->setHidden(!shows);
    // Marking layout dirty first makes layoutIfNeeded inside the animation move the field and
    // button, so the change animates; otherwise it applies at once.
    setNeedsLayout();
    if (animated)
        View::animate(0.25, [this] { layoutIfNeeded(); });
    else
        layoutIfNeeded();
}

gfx::Size SearchBar::sizeThatFits(gfx::Size size) const
{
    // A zero or negative proposed width falls back to the current width; the height is always
    // Height.
    double width = size.width > 0 ? size.width : bounds().width();
    return { width, Height };
}

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    auto b = bounds();
    double cancelWidth = 0;
    if (m_showsCancel) {
        auto fits = m_cancel->sizeThatFits({});
        // Example: bounds 320 by 44 and a button fitting 48 wide give cancelWidth 56, so the
        // button sits at x 264, 48 wide, with an 8 point gap on its right.
        cancelWidth = fits.width + 8;
        m_cancel->setFrame({ b.width() - cancelWidth, 0, cancelWidth - 8, b.height() });
    }
    // The field is at most 28 high and centred; with the numbers above it is 248 wide at (8, 8).
    double fieldHeight = std::min(28.0, b.height());
    m_field->setFrame({ 8, (b.height() - fieldHeight) / 2, std::max(0.0, b.width() - 16 - cancelWidth), fieldHeight });
}

}
