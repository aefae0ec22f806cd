/*
 * A scrolling, word-wrapped, multi-line text editor. User edits go through
 * replaceCharactersInRange, which asks the delegate, changes the text, then tells the delegate,
 * the notification center and rac_textSignal's subscribers; setting state in code sends none of
 * these. Selections are kept in UTF-16 units while layout works in UTF-8 bytes, so shownText
 * converts between them and splices the input method's composition in at the caret. Changes to
 * text, font, inset or composition go through textDidMove, which resizes the content and scrolls
 * the caret into view.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/EditingResponder.h"
#include "platform/ui/detail/TextEditing.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Bytes taken by the first `n` characters of `s`.
std::size_t bytesOfCharacters(const std::string& s, std::size_t n)
{
    // Counts code points, not UTF-16 units: each step passes a lead byte and its continuation
    // bytes, so for "aé" (é is two bytes) n = 2 gives 3; an n past the end gives s.size().
    std::size_t b = 0;
    for (; b < s.size() && n > 0; --n) {
        ++b;
        while (b < s.size() && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80)
            ++b;
    }
    return b;
}

std::size_t characterCount(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}

// The text as drawn while editing: the composition at the caret; byte offsets into `text`.
struct TextView::ShownText {
    std::string text;
    std::size_t caret { 0 };
    std::size_t markStart { 0 };
    std::size_t markEnd { 0 };
    gfx::TextLayout layout(const gfx::TextLayoutOptions& options) const
    {
        gfx::AttributedString shown(text);
        if (markEnd > markStart) {
            gfx::TextAttributes marked;
            marked.underline = true;
            shown.addAttributes(marked, markStart, markEnd - markStart);
        }
        return gfx::TextLayout(shown, options);
    }
};

std::shared_ptr<TextView> TextView::create(const gfx::Rect& frame) { return make<TextView>(frame); }

TextView::TextView() : m_userChanges(rx::Subject<std::string>::create()) { setBackgroundColor(gfx::Color::white()); }

TextView::~TextView()
{
    // Completing the subject ends every rac_textSignal subscription when the view goes.
    m_userChanges->sendCompleted();
    if (m_editing)
        Keyboard::shared().inputDidResign(*this);
}

void TextView::setText(std::string text)
{
    // Equal text returns before anything else, so a composition in progress survives it.
    if (m_text == text)
        return;
    dropComposition();
    m_text = std::move(text);
    // Caret to the end of the new text; textDidMove then resizes the content and scrolls to it.
    m_selection = { fnd::utf16Length(m_text), 0 };
    setNeedsDisplay();
    textDidMove();
}

void TextView::setFont(const gfx::Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    setNeedsDisplay();
    textDidMove();
}

void TextView::setTextColor(const gfx::Color& color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    // A view that stops being editable stops editing too, when it is first responder.
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

void TextView::setTextContainerInset(const gfx::EdgeInsets& inset)
{
    if (m_inset == inset)
        return;
    m_inset = inset;
    setNeedsLayout();
    setNeedsDisplay();
    textDidMove();
}

void TextView::setSelectedRange(TextRange range)
{
    dropComposition();
    m_selection = detail::clampRange(range, fnd::utf16Length(m_text));
    setNeedsDisplay();
    textDidMove();
}

bool TextView::replaceCharactersInRange(TextRange range, const std::string& text)
{
    if (!m_editable)
        return false;
    // Keeps the view alive while the delegate and the notification's observers run, since they may
    // drop their own references to it.
    auto keep = sharedView();
    // The delegate sees the clamped range, not the one passed in.
    range = detail::clampRange(range, fnd::utf16Length(m_text));
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, text))
        return false;
    // When replaceRange reports no change, nothing is redrawn, told or posted.
    if (!detail::replaceRange(m_text, m_selection, range, text))
        return false;
    setNeedsDisplay();
    textDidMove();
    if (auto d = delegate())
        d->didChange(*this);
    // After a change: layout first, then the delegate's didChange, the notification, and last the
    // signal's subscribers.
    fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidChangeNotification, fnd::Value(keep));
    m_userChanges->sendNext(m_text);
    return true;
}

void TextView::insertText(const std::string& text)
{
    // Committed text takes the composition's place.
    unmarkText();
    // Committing empty text only ends the composition; other text replaces the selection.
    if (!text.empty())
        replaceCharactersInRange(m_selection, text);
}

void TextView::setMarkedText(const std::string& text, std::size_t cursor)
{
    if (!m_editing)
        return;
    m_markedText = text;
    // The cursor counts code points of the composition and is clamped to its end.
    m_markedCursor = std::min(cursor, characterCount(m_markedText));
    setNeedsDisplay();
    textDidMove();
}

void TextView::unmarkText()
{
    // Unlike dropComposition, this leaves the input method alone.
    if (m_markedText.empty())
        return;
    m_markedText.clear();
    m_markedCursor = 0;
    setNeedsDisplay();
    textDidMove();
}

void TextView::dropComposition()
{
    if (m_markedText.empty())
        return;
    unmarkText();
    if (auto w = window(); w && isFirstResponder())
        w->resetInputMethod(*this);
}

void TextView::deleteBackward()
{
    TextRange range = detail::rangeToDeleteBackward(m_text, m_selection);
    // An empty range means nothing to delete, and the delegate is not asked.
    if (range.length > 0)
        replaceCharactersInRange(range, "");
}

bool TextView::keyPressed(const KeyPress& key)
{
    if (key.key == KeyPress::Key::Return) {
        insertText("\n");
        return true;
    }
    if (key.key == KeyPress::Key::Backspace) {
        deleteBackward();
        return true;
    }
    if (key.key == KeyPress::Key::Tab) {
        // Tab is consumed even when there is no next input.
        if (auto next = nextTextInput(*this))
            next->becomeFirstResponder();
        return true;
    }
    return View::keyPressed(key);
}

rx::Signal<std::string> TextView::rac_textSignal()
{
    std::weak_ptr<TextView> weak = std::static_pointer_cast<TextView>(sharedView());
    // Deferred, so each subscriber gets the text as it is when it subscribes; the weak reference
    // keeps the signal from holding the view alive, and a view gone by then gives an empty signal.
    return rx::Signal<std::string>::defer([weak] {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<std::string>::empty();
        return self->m_userChanges->signal().startWith(self->m_text);
    });
}

bool TextView::becomeFirstResponder()
{
    // A text view never swaps its keys for another view; this null stands for that.
    static const std::shared_ptr<View> noInputView;
    return detail::beginEditing(
        *this, m_inputAccessoryView, noInputView,
        [this] {
            // Set before textDidMove, which scrolls the caret into view only while editing.
            m_editing = true;
            m_selection = { fnd::utf16Length(m_text), 0 };
            setNeedsDisplay();
            textDidMove();
            if (auto d = delegate())
                d->didBeginEditing(*this);
            fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidBeginEditingNotification, fnd::Value(sharedView()));
        });
}

bool TextView::resignFirstResponder()
{
    return detail::endEditing(*this, [this] { finishEditing(); });
}

void TextView::finishEditing()
{
    m_markedText.clear();
    m_markedCursor = 0;
    detail::finishEditing(*this, m_editing, [this] {
        setNeedsDisplay();
        if (auto d = delegate())
            d->didEndEditing(*this);
        fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidEndEditingNotification, fnd::Value(sharedView()));
    });
}

void TextView::willMoveToWindow(const std::shared_ptr<Window>& newWindow)
{
    View::willMoveToWindow(newWindow);
    detail::leaveWindow(*this, m_editing, newWindow, [this] { finishEditing(); });
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Each touch counts as a tap until touchesMoved sees a drag.
    m_touchScrolled = false;
    ScrollView::touchesBegan(touches, event);
}

void TextView::touchesMoved(const TouchSet& touches, const Event& event)
{
    // The recognizers see a move first: a drag has begun by now if this move began one.
    for (auto v = sharedView(); v && !m_touchScrolled; v = v->superview()) {
        // This view counts as well as each scroll view around it; the walk stops once one is
        // dragging.
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v); scroll && scroll->isDragging())
            m_touchScrolled = true;
    }
    ScrollView::touchesMoved(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    // A drag scrolled: it neither begins editing nor moves the caret.
    if (!m_editable || std::exchange(m_touchScrolled, false)) {
        // std::exchange has already cleared the flag, so the next touch starts as a tap.
        ScrollView::touchesEnded(touches, event);
        return;
    }
    auto keep = sharedView();
    bool wasEditing = isFirstResponder();
    // When the view cannot become first responder the touch ends here, without reaching the scroll
    // view.
    if (!wasEditing && !becomeFirstResponder())
        return;
    // The caret goes where the tap was; a composition in progress is dropped, and the input
    // method's with it.
    if (!touches.empty()) {
        gfx::Point p = touches.front()->locationInView(sharedView());
        // A touch ending outside the bounds leaves the caret where it was.
        if (bounds().contains(p)) {
            dropComposition();
            m_selection = { offsetAtPoint(p), 0 };
            setNeedsDisplay();
            textDidMove();
        }
    }
    // Only a tap in a view that was already editing passes on to the scroll view.
    if (wasEditing)
        ScrollView::touchesEnded(touches, event);
}

// In content space: the bounds' origin is the scrolled offset.
gfx::Rect TextView::textArea() const
{
    // Origin at zero, not bounds().origin, so the text stays fixed in content space while
    // scrolling moves the bounds; then the insets and the horizontal line fragment padding.
    return gfx::Rect({}, bounds().size).inset(m_inset).insetBy(LineFragmentPadding, 0);
}

TextView::ShownText TextView::shownText() const
{
    ShownText shown;
    // A composition replaces the selection, so it sits at the selection's start; without one the
    // caret is the selection's end.
    std::size_t caret = m_markedText.empty() ? m_selection.end() : m_selection.location;
    std::size_t at = fnd::utf8OffsetOfUtf16Offset(m_text, std::min(caret, fnd::utf16Length(m_text)));
    shown.text = m_text.substr(0, at) + m_markedText + m_text.substr(at);
    shown.markStart = at;
    shown.markEnd = at + m_markedText.size();
    // Example: text "ab", selection {1, 0}, composition "xy" with cursor 1 gives at = 1, text
    // "axyb", mark from 1 to 3, caret at 2.
    shown.caret = at + bytesOfCharacters(m_markedText, m_markedCursor);
    return shown;
}

namespace {

gfx::TextLayoutOptions layoutOptions(const gfx::Font& font, gfx::Color color, gfx::TextAlignment alignment, double width)
{
    gfx::TextLayoutOptions options;
    options.font = font;
    options.color = color;
    options.maxWidth = width;
    options.paragraph.alignment = alignment;
    options.paragraph.lineBreakMode = gfx::LineBreakMode::WordWrap;
    return options;
}

}

gfx::Rect TextView::caretRect() const
{
    gfx::Rect area = textArea();
    auto shown = shownText();
    // Empty text has no layout to ask, so the caret takes one line at the area's top left.
    if (shown.text.empty())
        return { area.minX(), area.minY(), 0, std::ceil(m_font.lineHeight()) };
    auto layout = shown.layout(layoutOptions(m_font, m_textColor, m_alignment, area.width()));
    gfx::Rect caret = layout.caretRect(shown.caret);
    return { area.minX() + caret.x(), area.minY() + caret.y(), 0, caret.height() };
}

std::optional<gfx::Rect> TextView::caretRectInWindow() const
{
    if (!m_editing || !window())
        return std::nullopt;
    // A caret scrolled out of view by a drag: the input method's window stays by the view's edge.
    gfx::Rect caret = caretRect();
    gfx::Rect shown = bounds();
    // The bounds' origin is the scroll offset, so y is clamped into the visible part; the max
    // keeps the range valid when the view is shorter than the caret.
    double y = std::clamp(caret.y(), shown.minY(), std::max(shown.minY(), shown.maxY() - caret.height()));
    return convertRectToView({ caret.x(), y, caret.width(), caret.height() }, nullptr);
}

void TextView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A new width wraps the text anew; the offset stays where the person left it.
    textDidMove(false);
    // A taller view may leave the offset past the new end.
    offsetDidMeetNewRange();
}

void TextView::textDidMove(bool showCaret)
{
    gfx::Rect area = textArea();
    auto shown = shownText();
    // At least one line tall, so an empty view still has room for the caret.
    double textHeight = std::ceil(m_font.lineHeight());
    if (!shown.text.empty())
        textHeight = std::max(textHeight, shown.layout(layoutOptions(m_font, m_textColor, m_alignment, area.width())).exactSize().height);
    const double height = m_inset.top + textHeight + m_inset.bottom;
    setContentSize({ bounds().width(), height });
    // Not while dragging, so the view does not scroll against the person's drag.
    if (showCaret && m_editing && !isDragging()) {
        // The caret's line; on the first or the last line, the margin before or after it too.
        gfx::Rect caret = caretRect();
        // A caret within half a point of the top inset also shows the margin above it: with
        // inset.top 8 and the caret at y 8, 8 - 8 < 0.5 gives top 0; at y 30 top stays 30. The
        // bottom works the same way.
        double top = caret.minY() - m_inset.top < 0.5 ? 0 : caret.minY();
        double bottom = caret.maxY() + m_inset.bottom > height - 0.5 ? height : caret.maxY();
        scrollRectToVisible({ caret.x(), top, 1, bottom - top }, false);
    }
}

std::size_t TextView::offsetAtPoint(gfx::Point p) const
{
    gfx::Rect area = textArea();
    gfx::TextLayout layout(m_text, layoutOptions(m_font, m_textColor, m_alignment, area.width()));
    // The point is made relative to the text area, and the layout is of the text without any
    // composition.
    std::size_t byte = layout.indexAtPoint({ p.x - area.minX(), p.y - area.minY() });
    // The byte index is clamped to the text, then the UTF-16 units up to it are counted.
    return fnd::utf16Length(std::string_view(m_text).substr(0, std::min(byte, m_text.size())));
}

void TextView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    gfx::Rect area = textArea();
    auto shown = shownText();
    if (!shown.text.empty()) {
        auto layout = shown.layout(layoutOptions(m_font, m_textColor, m_alignment, area.width()));
        painter.drawText(layout, area.origin);
    }
    if (m_editing) {
        gfx::Rect caret = caretRect();
        painter.setFillColor(tintColor());
        // Two points wide, centered on the caret's x, in the tint color.
        painter.fillRect({ caret.x() - 1, caret.y(), 2, caret.height() });
    }
}

}
