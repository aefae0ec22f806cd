#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>

// A multi-line text view that shows a hint while it is empty and fades it out (0.25 s) as soon
// as it holds text. The hint sits behind the text, 6 points right of the left text inset and
// on the top inset, wrapped to the usable width.
class PlaceHolderTextView : public ui::TextView {
    CM_PROPERTIES(PlaceHolderTextView, ui::TextView);

public:
    static constexpr double HintAnimationDuration = 0.25;
    static constexpr double HintLeftPadding = 6;

    static std::shared_ptr<PlaceHolderTextView> create(const gfx::Rect& frame = {});
    ~PlaceHolderTextView() override;

    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    // Makes the hint label on first use and lays the view out at once.
    void setPlaceholder(std::optional<std::string>);
    // Null means light grey; a label made later takes it too.
    const std::optional<gfx::Color>& placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(std::optional<gfx::Color>);
    // Null until the first hint is set.
    const std::shared_ptr<ui::Label>& placeholderLabel() const { return m_placeholderLabel; }

    // Sets the text, then shows or hides the hint.
    void setText(std::string) override;
    // An input method's composition hides the hint as text does.
    void setMarkedText(const std::string&, std::size_t cursor) override;
    void unmarkText() override;
    void setTextContainerInset(const gfx::EdgeInsets&) override;
    void layoutSubviews() override;

    // Fades the hint in while this view's text (and composition) is empty, out otherwise;
    // nothing without a hint.
    void textChanged();

protected:
    PlaceHolderTextView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void constructTextView();
    void initPlaceHolder();
    double usableWidth() const;

    std::optional<std::string> m_placeholder;
    std::optional<gfx::Color> m_placeholderColor;
    std::shared_ptr<ui::Label> m_placeholderLabel;
    fnd::ObserverToken m_textObserver { 0 };
};
