#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"
#include "platform/rx/Subject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyboardType.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextRange.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class ReturnKeyType { Default, Go, Next, Done, Send, Search };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// One line of editable text. Editing begins when the field becomes first responder (a tap on
// it, or becomeFirstResponder; the delegate may refuse) and shows the keyboard; it ends when
// the field resigns. A tap puts the caret at the character boundary nearest to it. Text typed
// by the user (insertText, deleteBackward, clear: the window host and tests call these) goes
// through the delegate's veto and, when accepted, changes the text, sends EditingChanged and
// posts "UITextFieldTextDidChangeNotification" with the field as object. Setting the text in
// code does neither. A disabled field takes no typing. While editing, the caret is drawn and
// an input method's composition shows underlined at it; a line wider than the field scrolls
// so that the caret stays in view. Where the field drops the composition itself (a tap in it,
// the clear button, text or a selection set in code, a caret key) the input method is reset
// too (Window::resetInputMethod), so that it cannot commit the dropped composition later.
//
// Return (pressReturn, or the Return key) asks the delegate, sends EditingDidEndOnExit (the
// field resigns when some action is registered for it) and then, when the field is still
// first responder, does what its return key says: Next moves to the next text input of the
// screen (nextTextInput), or ends editing when there is none; Done ends editing; the other
// keys leave it to the delegate and the actions. Tab moves to the next text input.
class TextField : public Control {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    static std::shared_ptr<TextField> create(const gfx::Rect& frame = {});
    ~TextField() override;

    const std::string& text() const { return m_text; }
    // Moves the caret to the end.
    void setText(std::string);
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string>);
    // Drawn instead of the placeholder when set; setting the placeholder clears it.
    const std::optional<gfx::AttributedString>& attributedPlaceholder() const { return m_attributedPlaceholder; }
    void setAttributedPlaceholder(std::optional<gfx::AttributedString>);

    const gfx::Font& font() const { return m_font; }
    void setFont(const gfx::Font&);
    gfx::Color textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color&);
    gfx::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(gfx::TextAlignment);
    // The keyboard the field asks for; typed, committed and pasted text that it cannot type does
    // not enter (textEnteringWith), and no input method composes where it does not take one
    // (keyboardTakesInputMethod).
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { m_returnKeyType = t; }
    // Drawn as one dot per character; no input method composes in it.
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool v) { m_clearsOnBeginEditing = v; }
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle);

    // The clear button shows by its mode while the text is not empty; tapping it runs clear().
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode);
    const std::shared_ptr<Button>& clearButton() const { return m_clearButton; }
    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View>);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode);
    const std::shared_ptr<View>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View>);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode);

    // Shown above the keyboard while the field edits; its height adds to the keyboard's.
    const std::shared_ptr<View>& inputAccessoryView() const { return m_inputAccessoryView; }
    void setInputAccessoryView(std::shared_ptr<View> v) { m_inputAccessoryView = std::move(v); }
    // Shown instead of the keys while the field edits.
    const std::shared_ptr<View>& inputView() const { return m_inputView; }
    void setInputView(std::shared_ptr<View> v) { m_inputView = std::move(v); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { m_delegate = std::move(d); }

    bool isEditing() const { return m_editing; }
    // In UTF-16 units; typing replaces it. Clamped to the text.
    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(TextRange);

    // Typing. Each returns whether the text changed (or, for pressReturn, whether the delegate
    // allowed the return).
    void insertText(const std::string&) override;
    void deleteBackward() override;
    bool keyPressed(const KeyPress&) override;
    // The general edit: replaces a range (in UTF-16 units) as if typed or pasted there.
    bool replaceCharactersInRange(TextRange, const std::string& replacement);
    // See above.
    bool pressReturn();
    // Asks shouldClear; when allowed empties the text as a user edit.
    bool clear();

    // The current text on subscription, then the text after every user edit; completes when
    // the field goes.
    rx::Signal<std::string> rac_textSignal();

    // Input method composition and the caret (Responder).
    bool acceptsTextInput() const override { return m_editing; }
    bool allowsInputMethod() const override;
    void setMarkedText(const std::string&, std::size_t cursor) override;
    void unmarkText() override;
    std::string markedText() const override { return m_markedText; }
    std::optional<gfx::Rect> caretRectInWindow() const override;
    // Where the caret (or the composition's cursor) is drawn, in the field's points.
    gfx::Rect caretRect() const;
    // The UTF-16 offset of the character boundary nearest to a point in the field.
    std::size_t offsetAtPoint(gfx::Point) const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Areas inside the bounds.
    gfx::Rect textRectForBounds(const gfx::Rect&) const;
    gfx::Rect leftViewRectForBounds(const gfx::Rect&) const;
    gfx::Rect rightViewRectForBounds(const gfx::Rect&) const;
    gfx::Rect clearButtonRectForBounds(const gfx::Rect&) const;
    // What is drawn: the text, or a dot per character when secure.
    std::string displayedText() const;

    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void drawRect(gfx::Painter&, const gfx::Rect&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void willMoveToWindow(const std::shared_ptr<Window>&) override;

protected:
    TextField();
    friend class View;
    void didCreate() override;

private:
    struct ShownLine;
    struct PlacedLine;
    ShownLine shownLine() const;
    PlacedLine placeLine(const ShownLine&) const;
    void drawEditingLine(gfx::Painter&);
    void drawRestingLine(gfx::Painter&, const gfx::AttributedString&, gfx::Color, const gfx::Rect& area) const;
    void drawHint(gfx::Painter&, const gfx::Rect& area) const;
    void userDidChangeText();
    void dropComposition();
    void finishEditing();
    void updateAccessoryViews();
    bool isShown(TextFieldViewMode) const;

    std::string m_text;
    TextRange m_selection;
    std::string m_markedText;
    std::size_t m_markedCursor { 0 };
    std::optional<std::string> m_placeholder;
    std::optional<gfx::AttributedString> m_attributedPlaceholder;
    gfx::Font m_font;
    gfx::Color m_textColor { gfx::Color::black() };
    gfx::TextAlignment m_alignment { gfx::TextAlignment::Natural };
    KeyboardType m_keyboardType { KeyboardType::Default };
    ReturnKeyType m_returnKeyType { ReturnKeyType::Default };
    bool m_secure { false };
    bool m_clearsOnBeginEditing { false };
    bool m_editing { false };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    TextFieldViewMode m_leftViewMode { TextFieldViewMode::Never };
    TextFieldViewMode m_rightViewMode { TextFieldViewMode::Never };
    std::shared_ptr<Button> m_clearButton;
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_rightView;
    std::shared_ptr<View> m_inputAccessoryView;
    std::shared_ptr<View> m_inputView;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    std::shared_ptr<rx::Subject<std::string>> m_userChanges;
};

}
