/*
 * Implements a one-line text field: UTF-8 text with a selection counted in UTF-16 units, an
 * input-method composition kept apart from the text, and left, right and clear-button views whose
 * visibility follows the editing state. Typing, backspace and the clear button edit through
 * replaceCharactersInRange or clear, which ask the delegate and then report through
 * userDidChangeText. Editing begins and ends through the detail helpers, whose callbacks set
 * m_editing. Drawing shows a truncated resting line when idle and, while editing, a clipped line
 * with the composition spliced in at the caret, slid to keep the caret in view.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/EditingResponder.h"
#include "platform/ui/detail/TextEditing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ui {

namespace {

constexpr double ClearButtonSide = 19;
const gfx::Color PlaceholderColor { 0.78, 0.78, 0.80, 1 };
constexpr const char* SecureDot = "\u2022";
// The UTF-8 length of SecureDot; shownLine and offsetAtPoint use it to convert between bytes of
// dots and characters.
constexpr std::size_t SecureDotBytes = 3;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx); e.g. "aé" is 3 bytes but 2
// code points.
std::size_t codePointCount(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string dots(std::size_t n)
{
    std::string out;
    for (; n > 0; --n)
        out += SecureDot;
    return out;
}

}

// What the line shows while editing: the text (dots when secure) with the composition at the
// caret; byte offsets into `text`.
struct TextField::ShownLine {
    std::string text;
    std::size_t caret { 0 };
    std::size_t markStart { 0 };
    std::size_t markEnd { 0 };
};

// A shown line laid out in the field: its layout, where it is drawn and the area it is clipped to.
struct TextField::PlacedLine {
    gfx::TextLayout layout;
    gfx::Point origin;
    gfx::Rect area;
};

std::shared_ptr<TextField> TextField::create(const gfx::Rect& frame) { return make<TextField>(frame); }

TextField::TextField() : m_userChanges(rx::Subject<std::string>::create()) { }

TextField::~TextField()
{
    // Completing the subject ends every rac_textSignal stream; a field still editing also tells
    // the keyboard it has resigned.
    m_userChanges->sendCompleted();
    if (m_editing)
        Keyboard::shared().inputDidResign(*this);
}

void TextField::didCreate()
{
    m_clearButton = Button::create(ButtonType::Custom);
    m_clearButton->setTitle("\u2715");
    m_clearButton->setTitleColor(gfx::Color::fromWhite(0.6));
    m_clearButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
    m_clearButton->setHidden(true);
    // The clear button's action captures only a weak pointer, so the button the field holds does
    // not form a reference cycle with it.
    std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(sharedView());
    m_clearButton->addTarget([weak](Control&) {
        if (auto self = weak.lock())
            self->clear();
    }, ControlEventTouchUpInside);
    addSubview(m_clearButton);
}

void TextField::setText(std::string text)
{
    if (m_text == text)
        return;
    // The composition is dropped before the text changes, and the caret goes to the new end in
    // UTF-16 units. Unlike typing, this sends no EditingChanged action, notification or
    // rac_textSignal value.
    dropComposition();
    m_text = std::move(text);
    m_selection = { fnd::utf16Length(m_text), 0 };
    updateAccessoryViews();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder)
{
    // Returns early only when the plain placeholder is unchanged and no attributed one is set,
    // since a plain placeholder must also discard an attributed one.
    if (m_placeholder == placeholder && !m_attributedPlaceholder)
        return;
    m_placeholder = std::move(placeholder);
    m_attributedPlaceholder.reset();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder)
{
    if (m_attributedPlaceholder == placeholder)
        return;
    m_attributedPlaceholder = std::move(placeholder);
    // The plain placeholder mirrors the attributed string so sizeThatFits can measure it; clearing
    // the attributed one leaves the last plain string in place.
    if (m_attributedPlaceholder)
        m_placeholder = m_attributedPlaceholder->string();
    setNeedsDisplay();
}

void TextField::setFont(const gfx::Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(const gfx::Color& color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    if (m_secure == secure)
        return;
    m_secure = secure;
    // Secure entry does not take an input method, so any composition in progress is dropped.
    if (!allowsInputMethod())
        dropComposition();
    setNeedsDisplay();
}

void TextField::setKeyboardType(KeyboardType type)
{
    if (m_keyboardType == type)
        return;
    m_keyboardType = type;
    // A keyboard type that takes no input method likewise drops the composition.
    if (!allowsInputMethod())
        dropComposition();
}

bool TextField::allowsInputMethod() const { return !m_secure && keyboardTakesInputMethod(m_keyboardType); }

void TextField::setBorderStyle(TextBorderStyle style)
{
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    if (m_clearButtonMode == mode)
        return;
    m_clearButtonMode = mode;
    updateAccessoryViews();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    if (m_leftView == view)
        return;
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView)
        addSubview(m_leftView);
    updateAccessoryViews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    if (m_leftViewMode == mode)
        return;
    m_leftViewMode = mode;
    updateAccessoryViews();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (m_rightView == view)
        return;
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    if (m_rightView)
        addSubview(m_rightView);
    updateAccessoryViews();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    if (m_rightViewMode == mode)
        return;
    m_rightViewMode = mode;
    updateAccessoryViews();
}

bool TextField::isShown(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

void TextField::updateAccessoryViews()
{
    if (m_clearButton)
        m_clearButton->setHidden(m_text.empty() || !isShown(m_clearButtonMode));
    if (m_leftView)
        m_leftView->setHidden(!isShown(m_leftViewMode));
    if (m_rightView)
        m_rightView->setHidden(!isShown(m_rightViewMode));
    // Visibility changes move the text rect, so layout runs again.
    setNeedsLayout();
}

void TextField::setSelectedRange(TextRange range)
{
    dropComposition();
    // The new range is clamped to the text's UTF-16 length.
    m_selection = detail::clampRange(range, fnd::utf16Length(m_text));
    setNeedsDisplay();
}

// Typing.

bool TextField::replaceCharactersInRange(TextRange range, const std::string& replacement)
{
    if (!isEnabled())
        return false;
    // keep holds a reference to the field through the delegate call and userDidChangeText.
    auto keep = sharedView();
    // Only what the field's keyboard can type enters.
    auto entering = textEnteringWith(m_keyboardType, replacement);
    // A null result rejects the whole replacement; otherwise entering is what the delegate sees
    // and what is inserted.
    if (!entering)
        return false;
    range = detail::clampRange(range, fnd::utf16Length(m_text));
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, *entering))
        return false;
    // When replaceRange refuses, nothing is reported and the call returns false.
    if (!detail::replaceRange(m_text, m_selection, range, *entering))
        return false;
    userDidChangeText();
    return true;
}

// Reports a user edit in a fixed order: accessory views, redraw, the EditingChanged action,
// TextDidChangeNotification carrying the field, then the new text to rac_textSignal subscribers.
void TextField::userDidChangeText()
{
    auto keep = sharedView();
    updateAccessoryViews();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidChangeNotification, fnd::Value(keep));
    m_userChanges->sendNext(m_text);
}

void TextField::insertText(const std::string& text)
{
    // Committed text takes the composition's place.
    if (!m_markedText.empty())
        unmarkText();
    // Empty committed text only ends the composition.
    if (text.empty())
        return;
    // The text replaces the current selection, or goes in at the caret when the selection is
    // empty.
    replaceCharactersInRange(m_selection, text);
}

void TextField::setMarkedText(const std::string& text, std::size_t cursor)
{
    // A composition is taken only while editing, enabled and with an input method allowed;
    // otherwise the call is ignored.
    if (!m_editing || !isEnabled() || !allowsInputMethod())
        return;
    m_markedText = text;
    // The cursor counts code points within the composition and is clamped to its length, e.g. 5 on
    // a 3-character composition becomes 3.
    m_markedCursor = std::min(cursor, codePointCount(m_markedText));
    setNeedsDisplay();
}

void TextField::unmarkText()
{
    if (m_markedText.empty())
        return;
    m_markedText.clear();
    m_markedCursor = 0;
    setNeedsDisplay();
}

void TextField::dropComposition()
{
    if (m_markedText.empty())
        return;
    unmarkText();
    // The window's input method is reset only for the first responder, so its own composition goes
    // too.
    if (auto w = window(); w && isFirstResponder())
        w->resetInputMethod(*this);
}

void TextField::deleteBackward()
{
    TextRange range = detail::rangeToDeleteBackward(m_text, m_selection);
    // A zero-length range deletes nothing, so neither the delegate nor any change report is
    // reached.
    if (range.length == 0)
        return;
    replaceCharactersInRange(range, "");
}

bool TextField::keyPressed(const KeyPress& key)
{
    // Return and Tab can move the focus, so only other keys force a redraw here.
    if (key.key != KeyPress::Key::Return && key.key != KeyPress::Key::Tab)
        setNeedsDisplay();
    switch (key.key) {
    case KeyPress::Key::Return:
        pressReturn();
        return true;
    case KeyPress::Key::Tab:
        if (auto next = nextTextInput(*this))
            next->becomeFirstResponder();
        return true;
    case KeyPress::Key::Backspace:
        deleteBackward();
        return true;
    case KeyPress::Key::Left:
        dropComposition();
        // Left collapses to a caret one character before the selection start; with the selection
        // at 0 it is left as it is.
        if (m_selection.location > 0)
            m_selection = { detail::rangeBeforeCaret(m_text, m_selection.location).location, 0 };
        return true;
    case KeyPress::Key::Right: {
        dropComposition();
        std::size_t length = fnd::utf16Length(m_text);
        std::size_t caret = m_selection.end();
        if (caret < length) {
            // Right steps one UTF-8 code point past the selection end and advances by its UTF-16
            // length, so a 4-byte character outside the BMP moves the caret 2 units.
            std::size_t byte = fnd::utf8OffsetOfUtf16Offset(m_text, caret);
            std::size_t next = byte + 1;
            while (next < m_text.size() && (static_cast<unsigned char>(m_text[next]) & 0xC0) == 0x80)
                ++next;
            caret += fnd::utf16Length(std::string_view(m_text).substr(byte, next - byte));
        }
        // The caret never passes the text's UTF-16 length.
        m_selection = { std::min(caret, length), 0 };
        return true;
    }
    case KeyPress::Key::Home:
        dropComposition();
        m_selection = { 0, 0 };
        return true;
    case KeyPress::Key::End:
        dropComposition();
        m_selection = { fnd::utf16Length(m_text), 0 };
        return true;
    default:
        return Control::keyPressed(key);
    }
}

bool TextField::pressReturn()
{
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->shouldReturn(*this))
        return false;
    // dismisses records whether any target listens for EditingDidEndOnExit; only then does sending
    // it also resign the field.
    bool dismisses = allControlEvents() & ControlEventEditingDidEndOnExit;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (dismisses && isFirstResponder())
        resignFirstResponder();
    // Nothing above moved the focus: the return key's own meaning.
    if (!isFirstResponder())
        return true;
    // Next moves the focus to the next text input and resigns when there is none or it refuses;
    // Done resigns; other return key types keep the focus.
    if (m_returnKeyType == ReturnKeyType::Next) {
        auto next = nextTextInput(*this);
        if (!next || !next->becomeFirstResponder())
            resignFirstResponder();
    } else if (m_returnKeyType == ReturnKeyType::Done) {
        resignFirstResponder();
    }
    return true;
}

bool TextField::clear()
{
    if (!isEnabled())
        return false;
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->shouldClear(*this))
        return false;
    dropComposition();
    if (!m_text.empty()) {
        m_text.clear();
        // The selection resets to an empty range at 0; empty text reports nothing, yet the call
        // still succeeds.
        m_selection = {};
        userDidChangeText();
    }
    return true;
}

rx::Signal<std::string> TextField::rac_textSignal()
{
    std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(sharedView());
    // defer reads the text at subscription time, so each subscriber first gets the then-current
    // text and then later user edits; a field already gone gives an empty signal.
    return rx::Signal<std::string>::defer([weak] {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<std::string>::empty();
        return self->m_userChanges->signal().startWith(self->m_text);
    });
}

// Editing.

bool TextField::becomeFirstResponder()
{
    return detail::beginEditing(
        *this, m_inputAccessoryView, m_inputView,
        [this] {
            m_editing = true;
            // With clearsOnBeginEditing, existing text is emptied without any change report.
            if (m_clearsOnBeginEditing && !m_text.empty()) {
                m_text.clear();
                m_selection = {};
            }
            // Editing always starts with the caret at the end of the text.
            m_selection = { fnd::utf16Length(m_text), 0 };
            updateAccessoryViews();
            setNeedsDisplay();
            if (auto d = delegate())
                d->didBeginEditing(*this);
            sendActionsForControlEvents(ControlEventEditingDidBegin);
            fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidBeginEditingNotification, fnd::Value(sharedView()));
        });
}

bool TextField::resignFirstResponder()
{
    return detail::endEditing(*this, [this] { finishEditing(); });
}

void TextField::finishEditing()
{
    // The composition is cleared here without asking the window to reset its input method.
    m_markedText.clear();
    m_markedCursor = 0;
    // The accessory and redraw updates come before the delegate's didEndEditing, the EditingDidEnd
    // action and the notification.
    detail::finishEditing(*this, m_editing, [this] {
        updateAccessoryViews();
        setNeedsDisplay();
        if (auto d = delegate())
            d->didEndEditing(*this);
        sendActionsForControlEvents(ControlEventEditingDidEnd);
        fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidEndEditingNotification, fnd::Value(sharedView()));
    });
}

void TextField::willMoveToWindow(const std::shared_ptr<Window>& newWindow)
{
    Control::willMoveToWindow(newWindow);
    detail::leaveWindow(*this, m_editing, newWindow, [this] { finishEditing(); });
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event)
{
    std::optional<gfx::Point> at;
    // The tap point is kept only when the field is enabled and the touch lies inside its bounds,
    // and it is taken before Control::touchesEnded runs.
    if (isEnabled() && !touches.empty()) {
        gfx::Point p = touches.front()->locationInView(sharedView());
        if (bounds().contains(p))
            at = p;
    }
    auto keep = sharedView();
    Control::touchesEnded(touches, event);
    // A tap outside, or one that cannot make the field first responder, leaves the caret alone.
    if (!at || (!isFirstResponder() && !becomeFirstResponder()))
        return;
    // The caret goes where the tap was; a composition in progress is dropped, and the input
    // method's with it (neither IBus nor fcitx drops or commits its own on a tap).
    if (m_clearButton && !m_clearButton->isHidden() && m_clearButton->frame().contains(*at))
        return;
    dropComposition();
    // offsetAtPoint maps the tap on the displayed text back to a UTF-16 offset in m_text.
    m_selection = { offsetAtPoint(*at), 0 };
    setNeedsDisplay();
}

// Geometry and drawing.

gfx::Rect TextField::leftViewRectForBounds(const gfx::Rect& b) const
{
    // Without a left view the rect is empty, at the left edge's vertical middle, so
    // textRectForBounds keeps its own inset.
    if (!m_leftView)
        return { b.minX(), b.midY(), 0, 0 };
    gfx::Size s = m_leftView->frame().size;
    // The view keeps its own size, centred vertically; e.g. a view 20 high in bounds 30 high from
    // y 0 starts at y 5.
    return { b.minX(), b.midY() - s.height / 2, s.width, s.height };
}

gfx::Rect TextField::rightViewRectForBounds(const gfx::Rect& b) const
{
    if (!m_rightView)
        return { b.maxX(), b.midY(), 0, 0 };
    gfx::Size s = m_rightView->frame().size;
    return { b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height };
}

gfx::Rect TextField::clearButtonRectForBounds(const gfx::Rect& b) const
{
    // The clear button sits 5 points in from the right edge, or just left of a shown right view.
    double right = b.maxX() - 5;
    if (m_rightView && !m_rightView->isHidden())
        right = rightViewRectForBounds(b).minX();
    return { right - ClearButtonSide, b.midY() - ClearButtonSide / 2, ClearButtonSide, ClearButtonSide };
}

gfx::Rect TextField::textRectForBounds(const gfx::Rect& b) const
{
    // The per-side text inset is 7 for RoundedRect, 0 for None and 2 for Line and Bezel.
    double inset = m_borderStyle == TextBorderStyle::RoundedRect ? 7 : (m_borderStyle == TextBorderStyle::None ? 0 : 2);
    double left = b.minX() + inset, right = b.maxX() - inset;
    if (m_leftView && !m_leftView->isHidden())
        left = std::max(left, leftViewRectForBounds(b).maxX());
    if (m_rightView && !m_rightView->isHidden())
        right = std::min(right, rightViewRectForBounds(b).minX());
    if (m_clearButton && !m_clearButton->isHidden())
        right = std::min(right, clearButtonRectForBounds(b).minX());
    // Width is clamped at 0. E.g. bounds 100 wide, RoundedRect, a shown clear button: left 7,
    // right min(93, 95 - 19 = 76), width 69.
    return { left, b.minY(), std::max(0.0, right - left), b.height() };
}

std::string TextField::displayedText() const
{
    if (!m_secure)
        return m_text;
    std::string dots;
    // Secure text shows one dot per code point, not per byte or UTF-16 unit.
    for (std::size_t i = codePointCount(m_text); i > 0; --i)
        dots += "\u2022";
    return dots;
}

gfx::Size TextField::sizeThatFits(gfx::Size) const
{
    // An empty field is measured by its placeholder, so it does not shrink to its insets alone.
    std::string shown = m_text.empty() ? m_placeholder.value_or("") : displayedText();
    gfx::Size text = gfx::TextLayout::measure(shown, m_font, 0, 1);
    // Twice the per-side inset of textRectForBounds.
    double inset = m_borderStyle == TextBorderStyle::RoundedRect ? 14 : (m_borderStyle == TextBorderStyle::None ? 0 : 4);
    double width = text.width + inset;
    if (m_leftView && !m_leftView->isHidden())
        width += m_leftView->frame().width();
    if (m_rightView && !m_rightView->isHidden())
        width += m_rightView->frame().width();
    // Height is at least one font line; RoundedRect adds 8 and is never under 30, e.g. a 17-point
    // line gives max(25, 30) = 30.
    double height = std::max(text.height, std::ceil(m_font.lineHeight()));
    if (m_borderStyle == TextBorderStyle::RoundedRect)
        height = std::max(height + 8, 30.0);
    return { std::ceil(width), height };
}

gfx::Size TextField::intrinsicContentSize() const { return sizeThatFits({}); }

void TextField::layoutSubviews()
{
    gfx::Rect b = bounds();
    if (m_leftView)
        m_leftView->setFrame(leftViewRectForBounds(b));
    if (m_rightView)
        m_rightView->setFrame(rightViewRectForBounds(b));
    if (m_clearButton)
        m_clearButton->setFrame(clearButtonRectForBounds(b));
}

void TextField::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    gfx::Rect b = bounds();
    switch (m_borderStyle) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        painter.setStrokeColor(gfx::Color::black());
        painter.setLineWidth(1);
        painter.strokeRect(b.insetBy(0.5, 0.5));
        break;
    case TextBorderStyle::RoundedRect:
        painter.setStrokeColor(gfx::Color::fromWhite(0.8));
        painter.setLineWidth(0.5);
        painter.stroke(gfx::Path::roundedRect(b.insetBy(0.25, 0.25), 5));
        break;
    }
    // While editing, the editing line and caret take the resting line's place; the border is drawn
    // either way.
    if (m_editing) {
        drawEditingLine(painter);
        return;
    }
    gfx::Rect area = textRectForBounds(b);
    if (!m_text.empty())
        drawRestingLine(painter, gfx::AttributedString(displayedText()), m_textColor, area);
    else
        drawHint(painter, area);
}

// Text that is not being edited: one line from its start as far as the field is wide, ending in
// "…" where it does not fit, its line breaks shown as spaces.
void TextField::drawRestingLine(gfx::Painter& painter, const gfx::AttributedString& text, gfx::Color color, const gfx::Rect& area) const
{
    gfx::TextLayoutOptions options;
    options.font = m_font;
    options.color = color;
    options.maxWidth = area.width();
    options.maxLines = 1;
    options.paragraph.alignment = m_alignment;
    // One line with TruncateTail gives the ending "…"; the line is centred vertically on its exact
    // height.
    options.paragraph.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    gfx::TextLayout layout(text, options);
    painter.drawText(layout, { area.minX(), area.midY() - layout.exactSize().height / 2 });
}

void TextField::drawHint(gfx::Painter& painter, const gfx::Rect& area) const
{
    if (m_attributedPlaceholder)
        drawRestingLine(painter, *m_attributedPlaceholder, PlaceholderColor, area);
    else if (m_placeholder && !m_placeholder->empty())
        drawRestingLine(painter, gfx::AttributedString(*m_placeholder), PlaceholderColor, area);
}

TextField::ShownLine TextField::shownLine() const
{
    ShownLine line;
    std::string shown = displayedText();
    // During a composition the caret is the selection start, where the composition is spliced in;
    // otherwise it is the selection end.
    std::size_t caret = m_markedText.empty() ? m_selection.end() : m_selection.location;
    std::size_t byte = fnd::utf8OffsetOfUtf16Offset(m_text, std::min(caret, fnd::utf16Length(m_text)));
    // The UTF-16 caret becomes a byte offset in m_text and, for secure text, a byte offset among
    // the dots, e.g. a caret after 2 characters lands at byte 6.
    std::size_t at = m_secure ? codePointCount(std::string_view(m_text).substr(0, byte)) * SecureDotBytes : byte;
    // Clamped so the substr calls never start past the shown text.
    at = std::min(at, shown.size());
    std::string marked = m_secure ? dots(codePointCount(m_markedText)) : m_markedText;
    line.text = shown.substr(0, at) + marked + shown.substr(at);
    line.markStart = at;
    line.markEnd = at + marked.size();
    std::size_t cursorBytes = 0;
    // m_markedCursor counts code points; the loop walks that many UTF-8 characters into the
    // composition, dots when secure, to find the caret's byte.
    for (std::size_t n = 0; cursorBytes < marked.size() && n < m_markedCursor; ++n) {
        ++cursorBytes;
        while (cursorBytes < marked.size() && (static_cast<unsigned char>(marked[cursorBytes]) & 0xC0) == 0x80)
            ++cursorBytes;
    }
    line.caret = at + cursorBytes;
    return line;
}

// A line that fits is placed as when not editing (aligned in the text area); a wider one is
// laid out on one line and slid left so that the caret stays in view.
TextField::PlacedLine TextField::placeLine(const ShownLine& line) const
{
    gfx::Rect area = textRectForBounds(bounds());
    gfx::TextLayoutOptions options;
    options.font = m_font;
    options.color = m_textColor;
    options.maxLines = 1;
    options.paragraph.alignment = m_alignment;
    options.paragraph.lineBreakMode = gfx::LineBreakMode::Clip;
    gfx::AttributedString text(line.text);
    if (line.markEnd > line.markStart) {
        gfx::TextAttributes marked;
        marked.underline = true;
        text.addAttributes(marked, line.markStart, line.markEnd - line.markStart);
    }
    gfx::TextLayout whole(text, options);
    // An empty line has no height of its own, so the font's line height keeps the vertical
    // centring and caret from collapsing.
    double lineHeight = line.text.empty() ? std::ceil(m_font.lineHeight()) : whole.exactSize().height;
    double top = area.midY() - lineHeight / 2;
    // A line that fits is laid out at the area's width so the alignment applies.
    if (whole.exactSize().width <= area.width()) {
        options.maxWidth = area.width();
        return { gfx::TextLayout(text, options), { area.minX(), top }, area };
    }
    double caretX = whole.caretRect(line.caret).x();
    // The slide puts the caret 2 points inside the right edge, never below 0 nor past the text's
    // end plus 2; e.g. text 300 wide, area 100, caret at 250: slide 152, caret at 98.
    double slide = std::clamp(caretX - area.width() + 2, 0.0, whole.exactSize().width - area.width() + 2);
    return { std::move(whole), { area.minX() - slide, top }, area };
}

gfx::Rect TextField::caretRect() const
{
    auto line = shownLine();
    auto placed = placeLine(line);
    gfx::Rect caret = placed.layout.caretRect(line.caret);
    // An empty line uses the font's line height, and centre or right alignment puts the caret at
    // the area's middle or right edge instead.
    double height = line.text.empty() ? std::ceil(m_font.lineHeight()) : caret.height();
    double x = placed.origin.x + caret.x();
    if (line.text.empty()) {
        if (m_alignment == gfx::TextAlignment::Center)
            x = placed.area.midX();
        else if (m_alignment == gfx::TextAlignment::Right)
            x = placed.area.maxX();
    }
    // Keeps the caret within the text area, up to one point short of its right edge; a zero-width
    // area pins it to minX.
    x = std::clamp(x, placed.area.minX(), std::max(placed.area.minX(), placed.area.maxX() - 1));
    return { x, placed.origin.y + caret.y(), 0, height };
}

std::optional<gfx::Rect> TextField::caretRectInWindow() const
{
    if (!m_editing || !window())
        return std::nullopt;
    // A null target view converts the caret rect to window coordinates.
    return convertRectToView(caretRect(), nullptr);
}

std::size_t TextField::offsetAtPoint(gfx::Point p) const
{
    ShownLine line;
    // Hit testing uses the displayed text without the composition, so the offset found maps into
    // m_text.
    line.text = displayedText();
    auto placed = placeLine(line);
    std::size_t byte = placed.layout.indexAtPoint({ p.x - placed.origin.x, p.y - placed.origin.y });
    if (m_secure) {
        // A dot per character: the character after that many dots.
        std::size_t characters = byte / SecureDotBytes;
        byte = 0;
        for (std::size_t n = 0; byte < m_text.size() && n < characters; ++n) {
            ++byte;
            while (byte < m_text.size() && (static_cast<unsigned char>(m_text[byte]) & 0xC0) == 0x80)
                ++byte;
        }
    }
    // The byte offset becomes a UTF-16 offset, never past the text's end.
    return fnd::utf16Length(std::string_view(m_text).substr(0, std::min(byte, m_text.size())));
}

void TextField::drawEditingLine(gfx::Painter& painter)
{
    auto line = shownLine();
    auto placed = placeLine(line);
    painter.save();
    // The clip is 2 points wider on each side than the text area so the caret bar at either edge
    // is not cut off.
    painter.clipToRect(placed.area.insetBy(-2, 0));
    if (line.text.empty()) {
        // An empty editing line shows the placeholder in the text area.
        drawHint(painter, placed.area);
    } else {
        painter.drawText(placed.layout, placed.origin);
    }
    gfx::Rect caret = caretRect();
    painter.setFillColor(tintColor());
    // A 2-point bar centred on the caret's x, in the tint colour.
    painter.fillRect({ caret.x() - 1, caret.y(), 2, caret.height() });
    painter.restore();
}

}
