/*
 * Builds a quantity stepper from two image buttons pinned to the sides and a centred number field,
 * and keeps the number, its limits and the step in members. Every setter re-evaluates whether the
 * buttons are enabled, and setNumber also rewrites the field and notifies the delegate on a
 * change. Button taps step from the number read out of the field, saturating at the 64-bit limits.
 * As the field's delegate, the view filters typed edits, disables the buttons while editing, and
 * commits or restores the number when editing ends.
 */
#include "ui/NumberView.h"

#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <cctype>
#include <limits>
#include <optional>

CM_DEFINE_CLASS(NumberView)

namespace {

// a + b, or nullopt when the sum leaves the 64-bit range.
std::optional<std::int64_t> checkedSum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum;
    // The builtin stores the wrapped sum and reports overflow, so INT64_MAX + 1 gives nullopt
    // instead of undefined behaviour.
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

std::optional<std::int64_t> checkedDifference(std::int64_t a, std::int64_t b)
{
    std::int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference))
        return std::nullopt;
    return difference;
}

std::int64_t saturatingSum(std::int64_t a, std::int64_t b)
{
    if (auto sum = checkedSum(a, b))
        return *sum;
    // Overflow only happens toward b's sign: saturatingSum(INT64_MAX - 1, 5) gives INT64_MAX, and
    // saturatingSum(INT64_MIN, -1) gives INT64_MIN.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

bool isSkippedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct ScannedInt {
    bool found { false };    // an integer was read at the start
    bool complete { false }; // and nothing but white space follows it
    std::int32_t value { 0 };
};

// Reads a 32-bit integer the way a scanner does: white space skipped, an optional sign, then
// digits; values beyond the 32-bit range read as its limits.
ScannedInt scanInt32(const std::string& text)
{
    ScannedInt result;
    std::size_t i = 0;
    while (i < text.size() && isSkippedSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digitsStart = i;
    std::int64_t magnitude = 0;
    // The limit is 2^31 rather than INT32_MAX so that a minus sign can still reach INT32_MIN;
    // clamping at each step keeps long digit runs from overflowing.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), limit);
        ++i;
    }
    // No digits after the optional sign, as in "+" or "abc", leaves found and complete false.
    if (i == digitsStart)
        return result;
    result.found = true;
    std::int64_t value = negative ? -magnitude : magnitude;
    // Only the positive side needs clamping: "3000000000" reads 2147483647, while "-3000000000"
    // already stops at -2147483648.
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    result.value = static_cast<std::int32_t>(value);
    while (i < text.size() && isSkippedSpace(text[i]))
        ++i;
    // "12 " is complete; "12a" is not.
    result.complete = i == text.size();
    return result;
}

// Ends editing of whatever text input the keyboard serves, else of the key window's first responder.
void endFirstResponderEditing()
{
    if (auto input = ui::Keyboard::shared().input()) {
        input->resignFirstResponder();
        return;
    }
    if (auto window = ui::Application::sharedApplication()->keyWindow())
        window->endEditing(true);
}

}

std::shared_ptr<NumberView> NumberView::create(const gfx::Rect& frame)
{
    return View::make<NumberView>(frame);
}

void NumberView::didCreate()
{
    View::didCreate();
    makeView();
}

void NumberView::makeView()
{
    setBackgroundColor(gfx::Color::white());
    layer()->setBorderWidth(1);
    layer()->setBorderColor(C4());
    layer()->setCornerRadius(3);

    // Set before the setters at the end, since the button updates read the step.
    m_minAddNum = 1;

    // The button targets hold the view weakly, as the buttons are its subviews.
    std::weak_ptr<NumberView> weak = std::static_pointer_cast<NumberView>(sharedView());

    m_addBtn = QVIBButton::create({}, ui::ButtonType::Custom);
    m_addBtn->setImage(gfx::Image::named("addBtn"), ui::ControlStateNormal);
    m_addBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onAddBtnClicked();
    }, ui::ControlEventTouchUpInside);
    addSubview(m_addBtn);
    m_addBtn->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(ButtonWidth);
    });

    m_subBtn = QVIBButton::create({}, ui::ButtonType::Custom);
    m_subBtn->setImage(gfx::Image::named("subBtn"), ui::ControlStateNormal);
    m_subBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onSubBtnClicked();
    }, ui::ControlEventTouchUpInside);
    addSubview(m_subBtn);
    m_subBtn->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(ButtonWidth);
    });

    m_numtextField = QVIBTextField::create();
    m_numtextField->setFontColorStyle(6);
    auto bar = ui::View::create({ 0, 0, 320, 40 });
    bar->setBackgroundColor(C2());
    auto done = ui::Button::create(ui::ButtonType::Custom, { 320 - 50, 0, 50, 40 });
    done->setTitle("完成", ui::ControlStateNormal);
    done->setTitleColor(C7(), ui::ControlStateNormal);
    done->titleLabel()->setFont(F5());
    // The 320-point bar puts Done at x 270; the flexible left margin keeps it at the right edge
    // when the bar is resized.
    done->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    done->addTarget([](ui::Control&) { endFirstResponderEditing(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(done);
    m_numtextField->setInputAccessoryView(bar);
    m_numtextField->setKeyboardType(ui::KeyboardType::NumberPad);
    m_numtextField->setClearsOnBeginEditing(false);
    m_numtextField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<NumberView>(sharedView())));
    m_numtextField->setFontStyle(5);
    m_numtextField->setBackgroundColor(C2());
    m_numtextField->setTextAlignment(gfx::TextAlignment::Center);
    m_numtextField->setBorderWidth(1);
    m_numtextField->setBorderColorStyle(4);
    m_numtextField->setText("1");
    addSubview(m_numtextField);
    auto sub = m_subBtn;
    auto add = m_addBtn;
    // The field fills the space between the two buttons, 1 point from each.
    m_numtextField->makeConstraints([sub, add](ui::ConstraintMaker& m) {
        m.left.equalTo(sub, ui::LayoutAttribute::Right).offset(1);
        m.right.equalTo(add, ui::LayoutAttribute::Left).offset(-1);
        m.attributes({ ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });

    // These run after all three subviews exist, because setNumber writes the field. Starting at 0,
    // below the minimum of 1, leaves minus disabled and plus enabled, and the field shows "0"
    // without a delegate call, since 0 equals the initial number.
    setMinNumber(1);
    setMaxNumber(DefaultMaxNumber);
    setNumber(0);
}

void NumberView::setNumber(std::int64_t number)
{
    // Holds the view while the delegate runs, as that callback may release it.
    auto keep = sharedView();
    std::int64_t previous = m_number;
    m_number = number;
    m_numtextField->setText(std::to_string(number));
    updateAddButton();
    updateSubButton();
    // The field and buttons are refreshed every time, but the delegate hears only a change, so
    // calling setNumber(5) twice notifies it once.
    if (number != previous) {
        if (auto d = delegate())
            d->onNumberChange(number);
    }
}

void NumberView::setMinNumber(std::int64_t minNumber)
{
    m_minNumber = minNumber;
    updateSubButton();
}

void NumberView::setMaxNumber(std::int64_t maxNumber)
{
    m_maxNumber = maxNumber;
    updateAddButton();
}

void NumberView::setMinAddNum(std::int64_t step)
{
    m_minAddNum = step;
    // Both buttons are re-evaluated against the new step.
    setMinNumber(m_minNumber);
    updateAddButton();
    updateSubButton();
}

void NumberView::updateAddButton()
{
    // Null until makeView has created the buttons.
    if (!m_addBtn)
        return;
    // Number 5, step 1, max 5: the next value 6 exceeds the max, so plus is disabled.
    auto next = checkedSum(m_number, m_minAddNum);
    m_addBtn->setEnabled(next && *next <= m_maxNumber);
}

void NumberView::updateSubButton()
{
    if (!m_subBtn)
        return;
    auto next = checkedDifference(m_number, m_minAddNum);
    m_subBtn->setEnabled(next && *next >= m_minNumber);
}

std::int64_t NumberView::fieldNumber() const
{
    // Reads the field's text, not m_number, so steps start from what is shown.
    return fnd::leadingInteger(m_numtextField->text());
}

void NumberView::onAddBtnClicked()
{
    setNumber(saturatingSum(fieldNumber(), m_minAddNum));
}

void NumberView::onSubBtnClicked()
{
    // -INT64_MIN is not representable, so that step becomes INT64_MAX before the saturating sum.
    std::int64_t step = m_minAddNum == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -m_minAddNum;
    setNumber(saturatingSum(fieldNumber(), step));
}

bool NumberView::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, const std::string& replacement)
{
    // The edit is judged on the whole text it would produce, with the range given in UTF-16 units.
    std::string candidate = fnd::stringByReplacingUtf16Range(field.text(), range.location, range.length, replacement);
    // A leading zero is refused, so "0" and "05" cannot be typed.
    if (candidate.starts_with("0"))
        return false;
    // Clearing the field is allowed; didEndEditing restores the number if it stays empty.
    if (candidate.empty())
        return true;
    auto scanned = scanInt32(candidate);
    bool deletion = replacement.empty();
    // Insertions must leave a complete integer; deletions may leave a partial one.
    if (!scanned.complete && !deletion)
        return false;
    std::int64_t value = scanned.found ? scanned.value : 0;
    // With limits 1 and 99, typing "10" passes and "100" is refused.
    return value >= m_minNumber && value <= m_maxNumber;
}

void NumberView::didBeginEditing(ui::TextField&)
{
    // The buttons are re-enabled by the re-evaluation in didEndEditing.
    m_addBtn->setEnabled(false);
    m_subBtn->setEnabled(false);
}

void NumberView::didEndEditing(ui::TextField& field)
{
    auto keep = sharedView();
    // Non-empty text is committed through setNumber, with a delegate call if the value differs.
    if (!field.text().empty()) {
        setNumber(fnd::leadingInteger(field.text()));
        return;
    }
    m_numtextField->setText(std::to_string(m_number));
    updateAddButton();
    updateSubButton();
}

bool NumberView::shouldReturn(ui::TextField&)
{
    endFirstResponderEditing();
    return true;
}
