#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"
#include "ui/NumberViewDelegate.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBTextField.h"

#include <cstdint>
#include <memory>

// The quantity stepper: a minus button, a number field and a plus button in one bordered box.
// The buttons step the number by minAddNum within [minNumber, maxNumber]; the field takes typed
// numbers on a number pad with a "完成" bar above the keyboard. The number itself is never
// clamped: callers may set one outside the limits.
//
// Button rule: plus is enabled exactly when number + minAddNum <= maxNumber, minus exactly when
// number - minAddNum >= minNumber (sums that leave the 64-bit range count as beyond the limit).
class NumberView : public ui::View, public ui::TextFieldDelegate {
    CM_PROPERTIES(NumberView, ui::View,
        (accessor, std::int64_t, number, setNumber),
        (accessor, std::int64_t, minNumber, setMinNumber),
        (accessor, std::int64_t, maxNumber, setMaxNumber),
        (accessor, std::int64_t, minAddNum, setMinAddNum));

public:
    static constexpr double ButtonWidth = 28;
    static constexpr std::int64_t DefaultMaxNumber = 2147483646;

    static std::shared_ptr<NumberView> create(const gfx::Rect& frame = {});

    std::int64_t number() const { return m_number; }
    // Shows the number, re-evaluates both buttons and tells the delegate when it differs from
    // the previous number.
    void setNumber(std::int64_t);
    std::int64_t minNumber() const { return m_minNumber; }
    void setMinNumber(std::int64_t);
    std::int64_t maxNumber() const { return m_maxNumber; }
    void setMaxNumber(std::int64_t);
    // The step of both buttons.
    std::int64_t minAddNum() const { return m_minAddNum; }
    void setMinAddNum(std::int64_t);

    std::shared_ptr<NumberViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NumberViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<QVIBButton>& addBtn() const { return m_addBtn; }
    const std::shared_ptr<QVIBButton>& subBtn() const { return m_subBtn; }
    const std::shared_ptr<QVIBTextField>& numtextField() const { return m_numtextField; }

    void onAddBtnClicked();
    void onSubBtnClicked();

    // The number field's delegate.
    bool shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string& replacement) override;
    void didBeginEditing(ui::TextField&) override;
    void didEndEditing(ui::TextField&) override;
    bool shouldReturn(ui::TextField&) override;

protected:
    NumberView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void makeView();
    void updateAddButton();
    void updateSubButton();
    // The value the field's text stands for (leading integer, as typed numbers are read).
    std::int64_t fieldNumber() const;

    std::int64_t m_number { 0 };
    std::int64_t m_minNumber { 0 };
    std::int64_t m_maxNumber { 0 };
    std::int64_t m_minAddNum { 0 };
    std::weak_ptr<NumberViewDelegate> m_delegate;
    std::shared_ptr<QVIBButton> m_addBtn;
    std::shared_ptr<QVIBButton> m_subBtn;
    std::shared_ptr<QVIBTextField> m_numtextField;
};
