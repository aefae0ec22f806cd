#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/EditingResponder.h"
#include "platform/ui/detail/TextEditing.h"

namespace ui {

std::shared_ptr<TextView> TextView::create(const gfx::Rect& frame) { return make<TextView>(frame); }

TextView::TextView() : m_userChanges(rx::Subject<std::string>::create()) { setBackgroundColor(gfx::Color::white()); }

TextView::~TextView()
{
    m_userChanges->sendCompleted();
    if (m_editing)
        Keyboard::shared().inputDidResign(*this);
}

void TextView::setText(std::string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    m_selection = { fnd::utf16Length(m_text), 0 };
    setNeedsDisplay();
}

void TextView::setFont(const gfx::Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    setNeedsDisplay();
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
}

void TextView::setSelectedRange(TextRange range) { m_selection = detail::clampRange(range, fnd::utf16Length(m_text)); }

bool TextView::replaceCharactersInRange(TextRange range, const std::string& text)
{
    if (!m_editable)
        return false;
    auto keep = sharedView();
    range = detail::clampRange(range, fnd::utf16Length(m_text));
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, text))
        return false;
    if (!detail::replaceRange(m_text, m_selection, range, text))
        return false;
    setNeedsDisplay();
    if (auto d = delegate())
        d->didChange(*this);
    fnd::NotificationCenter::defaultCenter().postNotificationName(TextDidChangeNotification, fnd::Value(keep));
    m_userChanges->sendNext(m_text);
    return true;
}

void TextView::insertText(const std::string& text)
{
    if (!text.empty())
        replaceCharactersInRange(m_selection, text);
}

void TextView::deleteBackward()
{
    TextRange range = detail::rangeToDeleteBackward(m_text, m_selection);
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
    return View::keyPressed(key);
}

rx::Signal<std::string> TextView::rac_textSignal()
{
    std::weak_ptr<TextView> weak = std::static_pointer_cast<TextView>(sharedView());
    return rx::Signal<std::string>::defer([weak] {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<std::string>::empty();
        return self->m_userChanges->signal().startWith(self->m_text);
    });
}

bool TextView::becomeFirstResponder()
{
    static const std::shared_ptr<View> noInputView;
    return detail::beginEditing(
        *this, m_inputAccessoryView, noInputView,
        [this] {
            m_editing = true;
            m_selection = { fnd::utf16Length(m_text), 0 };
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
    detail::finishEditing(*this, m_editing, [this] {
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

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (m_editable && !isFirstResponder()) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touches, event);
}

void TextView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (m_text.empty())
        return;
    gfx::Rect area = bounds().inset(m_inset).insetBy(LineFragmentPadding, 0);
    gfx::TextLayoutOptions options;
    options.font = m_font;
    options.color = m_textColor;
    options.maxWidth = area.width();
    options.paragraph.alignment = m_alignment;
    options.paragraph.lineBreakMode = gfx::LineBreakMode::WordWrap;
    gfx::TextLayout layout(m_text, options);
    painter.drawText(layout, area.origin);
}

}
