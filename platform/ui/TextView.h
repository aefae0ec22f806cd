#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"
#include "platform/rx/Subject.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace ui {

// Several lines of text, editable unless told otherwise. Editing and typing work as in
// TextField: user edits go through shouldChangeTextInRange, then didChange runs and
// "UITextViewTextDidChangeNotification" is posted with the view as object; Return types a line
// break, Tab moves to the next text input. Setting the text in code notifies no one. Text is
// drawn inside textContainerInset with 5 points of padding on each side of a line; while
// editing, the caret is drawn and an input method's composition shows underlined at it. A
// tap puts the caret at the character boundary nearest to it. Where the view drops the
// composition itself (a tap in it, text or a selection set in code) the input method is reset
// too (Window::resetInputMethod).
//
// The text stays inside the view: it is a scroll view over its laid-out text (content height:
// the text's plus the container insets, content width: the view's), clipped to its bounds. A drag
// scrolls it and leaves the caret alone; while editing, every edit, caret or selection change
// and composition scrolls it as little as shows the caret's line. Positions (caretRect,
// offsetAtPoint, subviews) are in the view's bounds space, which is the content's.
class TextView : public ScrollView {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
    static constexpr double LineFragmentPadding = 5;

    static std::shared_ptr<TextView> create(const gfx::Rect& frame = {});
    ~TextView() override;

    const std::string& text() const { return m_text; }
    virtual void setText(std::string);
    const gfx::Font& font() const { return m_font; }
    virtual void setFont(const gfx::Font&);
    gfx::Color textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color&);
    gfx::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(gfx::TextAlignment);
    bool isEditable() const { return m_editable; }
    // Turning editing off while editing resigns.
    void setEditable(bool);
    gfx::EdgeInsets textContainerInset() const { return m_inset; }
    virtual void setTextContainerInset(const gfx::EdgeInsets&);

    const std::shared_ptr<View>& inputAccessoryView() const { return m_inputAccessoryView; }
    void setInputAccessoryView(std::shared_ptr<View> v) { m_inputAccessoryView = std::move(v); }
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> d) { m_delegate = std::move(d); }

    bool isEditing() const { return m_editing; }
    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(TextRange);

    void insertText(const std::string&) override;
    void deleteBackward() override;
    bool keyPressed(const KeyPress&) override;
    bool replaceCharactersInRange(TextRange, const std::string& text);

    // The current text, then the text after every user edit.
    rx::Signal<std::string> rac_textSignal();

    // Input method composition and the caret (Responder).
    bool acceptsTextInput() const override { return m_editing; }
    void setMarkedText(const std::string&, std::size_t cursor) override;
    void unmarkText() override;
    std::string markedText() const override { return m_markedText; }
    std::optional<gfx::Rect> caretRectInWindow() const override;
    // Where the caret (or the composition's cursor) is drawn, in the view's points.
    gfx::Rect caretRect() const;
    // The UTF-16 offset of the character boundary nearest to a point in the view.
    std::size_t offsetAtPoint(gfx::Point) const;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void drawRect(gfx::Painter&, const gfx::Rect&) override;
    void layoutSubviews() override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void willMoveToWindow(const std::shared_ptr<Window>&) override;

protected:
    TextView();
    friend class View;

private:
    struct ShownText;
    ShownText shownText() const;
    gfx::Rect textArea() const;
    void finishEditing();
    void dropComposition();
    // The content size for the text (and composition) as shown now; while editing, then scrolls
    // the caret's line into view unless told not to.
    void textDidMove(bool showCaret = true);

    std::string m_text;
    TextRange m_selection;
    std::string m_markedText;
    std::size_t m_markedCursor { 0 };
    gfx::Font m_font { gfx::Font::systemFontOfSize(12) };
    gfx::Color m_textColor { gfx::Color::black() };
    gfx::TextAlignment m_alignment { gfx::TextAlignment::Natural };
    bool m_editable { true };
    bool m_editing { false };
    gfx::EdgeInsets m_inset { 8, 0, 8, 0 };
    std::shared_ptr<View> m_inputAccessoryView;
    std::weak_ptr<TextViewDelegate> m_delegate;
    std::shared_ptr<rx::Subject<std::string>> m_userChanges;
    // The touch under way has scrolled this view or one around it: it places no caret.
    bool m_touchScrolled { false };
};

}
