#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace ui {

enum class SearchBarStyle { Default, Prominent, Minimal };

// A search field with an optional Cancel button. Typing reports textDidChange, the return
// key searchButtonClicked, the Cancel button cancelButtonClicked; the delegate may refuse to
// begin editing. Setting the text from code tells nobody. 44 points high after sizeToFit, so
// it fits a navigation bar as its title view.
class SearchBar : public View {
public:
    static constexpr double Height = 44;

    static std::shared_ptr<SearchBar> create(const gfx::Rect& frame = {});
    ~SearchBar() override;

    std::string text() const { return m_field->text(); }
    void setText(std::string);
    std::optional<std::string> placeholder() const { return m_field->placeholder(); }
    void setPlaceholder(std::optional<std::string>);
    SearchBarStyle searchBarStyle() const { return m_style; }
    void setSearchBarStyle(SearchBarStyle);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows, bool animated = false);

    std::shared_ptr<SearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<TextField>& searchField() const { return m_field; }
    const std::shared_ptr<Button>& cancelButton() const { return m_cancel; }

    bool becomeFirstResponder() override { return m_field->becomeFirstResponder(); }
    bool resignFirstResponder() override { return m_field->resignFirstResponder(); }
    bool isFirstResponder() const override { return m_field->isFirstResponder(); }

    gfx::Size sizeThatFits(gfx::Size) const override;
    void layoutSubviews() override;

protected:
    SearchBar() = default;
    friend class View;
    void didCreate() override;

private:
    class FieldDelegate;

    std::shared_ptr<TextField> m_field;
    std::shared_ptr<Button> m_cancel;
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::weak_ptr<SearchBarDelegate> m_delegate;
    SearchBarStyle m_style { SearchBarStyle::Default };
    bool m_showsCancel { false };
};

}
