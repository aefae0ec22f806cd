/*
 * Drives the cash-out form. Each edit to the amount field is checked against the balance, the
 * field's placeholder shows the balance and the minimum, and a tap on apply validates the amount
 * and the account, asks for confirmation and runs the view model's applyCommand. The command's
 * progress, results and errors drive a progress HUD, toasts and popping the screen. viewDidLoad
 * sets everything up in a fixed order. Every subscription goes into m_bindings and is disposed
 * with the controller, and every closure holds only weak pointers to the controller, the model or
 * the field.
 */
#include "orders/QVBalanceApplyController.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "ui/AlertViewManager.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"

#include <charconv>
#include <cmath>

CM_DEFINE_CLASS(QVBalanceApplyController)

std::shared_ptr<QVBalanceApplyController> QVBalanceApplyController::create()
{
    return std::shared_ptr<QVBalanceApplyController>(new QVBalanceApplyController);
}

QVBalanceApplyController::~QVBalanceApplyController()
{
    // Ends all subscriptions made in bindUI and bindAction, so none outlives the controller.
    m_bindings->dispose();
}

std::optional<QVBalanceApplyController::Amount> QVBalanceApplyController::scanAmount(std::string_view text)
{
    // Only one leading minus is taken. The sign is removed before scanning, and the negative flag
    // is kept apart from the value.
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::string whole;
    std::string fraction;
    bool point = false;
    // A second point, or any other character such as a space, a comma or a second sign, refuses
    // the whole text.
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." or an empty text after the sign has no digits and gives no amount.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // Rebuilds a plain number for from_chars. For example, ".5" becomes "0.5" and "7." becomes
    // "7".
    std::string plain = (whole.empty() ? std::string("0") : whole) + (fraction.empty() ? std::string() : "." + fraction);
    double value = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    // The whole string must be consumed, and an out-of-range or infinite result is refused.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    // The negative flag lets callers refuse signed input even for "-0", whose value equals 0.
    return Amount { negative ? -value : value, negative };
}

bool QVBalanceApplyController::acceptsAmount(std::string_view text, double balance)
{
    // An empty text is accepted so the user can clear the field.
    if (text.empty())
        return true;
    auto amount = scanAmount(text);
    if (!amount || amount->negative)
        return false;
    // The 0.000001 margin keeps a typed amount equal to the balance from being refused by
    // rounding. With a balance of 100, "100" passes and "100.01" fails.
    if (amount->value > balance + 0.000001)
        return false;
    // Refuses a zero followed by another digit: "05" fails, while "0" and "0.5" pass.
    const bool leadingZero = text.size() >= 2 && text[0] == '0' && text[1] != '.';
    auto point = text.find('.');
    if (point == std::string_view::npos)
        return !leadingZero;
    // Allows at most two digits after the point. In "12.34" the point is at 2 and the size is 5,
    // which is within 2 + 3, so it passes; "12.345" fails.
    return !leadingZero && text.size() <= point + 3;
}

void QVBalanceApplyController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The views are set up first, then the model bindings, then the actions. trigger() runs last,
    // after every subscription is in place.
    UI();
    bindUI();
    bindAction();
    trigger();
}

void QVBalanceApplyController::UI()
{
    if (m_segmentTag)
        m_segmentTag->makeTags({ WeChat.title, Alipay.title }, 66, 88);
    if (m_moneyField)
        m_moneyField->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(sharedController()));
}

void QVBalanceApplyController::bindUI()
{
    auto model = viewModel();
    if (!model || !m_moneyField)
        return;
    // A day-book reply sets the minimum and then the balance, so each balance comes with its
    // minimum.
    std::weak_ptr<QVBalanceViewModel> weakModel = model;
    std::weak_ptr<ui::TextField> weakField = m_moneyField;
    // Each balance value rewrites the placeholder with that balance and the model's current
    // minimum, both formatted as decimals.
    m_bindings->add(model->balanceSignal().subscribeNext([weakModel, weakField](const fnd::Value& balance) {
        auto m = weakModel.lock();
        auto field = weakField.lock();
        if (!m || !field)
            return;
        field->setPlaceholder(fnd::format(MoneyPlaceholderFormat, QVHelper::stringDecimalNum(balance),
            QVHelper::stringDecimalNum(m->limitMoney())));
    }));
}

void QVBalanceApplyController::bindAction()
{
    std::weak_ptr<QVBalanceApplyController> weak = std::static_pointer_cast<QVBalanceApplyController>(sharedController());
    if (m_segmentTag) {
        // When the channel changes, the account field's placeholder is switched to the hint of the
        // newly chosen channel.
        m_segmentTag->addTarget(weak, [weak](ui::Control&) {
            auto self = weak.lock();
            if (self && self->m_applyChannelField && self->m_segmentTag)
                self->m_applyChannelField->setPlaceholder(std::string(channelAt(self->m_segmentTag->value()).placeholder));
        }, ui::ControlEventValueChanged);
    }
    if (m_applyBtn) {
        m_applyBtn->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onApplyBtn();
        }, ui::ControlEventTouchUpInside);
    }

    auto model = viewModel();
    if (!model)
        return;
    auto command = model->applyCommand();
    // skip(1) drops the first value the signal delivers, so the HUD appears only once the command
    // actually starts. It is hidden by the result and error handlers, not when executing turns
    // false.
    m_bindings->add(command->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (self && executing)
            kit::ProgressHUD::showHUDAddedTo(self->view(), true);
    }));
    // concat flattens the signals of successive executions into one stream. Each result value
    // hides the HUD, shows the success toast and pops this screen.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::ProgressHUD::hideHUDForView(self->view(), true);
        Toast::show(SuccessMessage);
        if (auto navigation = self->navigationController())
            navigation->popViewController(true);
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::ProgressHUD::hideHUDForView(self->view(), true);
        Toast::error(error.localizedDescription());
    }));
}

bool QVBalanceApplyController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, const std::string& replacement)
{
    // Only the amount field is restricted; edits in any other field pass.
    if (&field != m_moneyField.get())
        return true;
    auto model = viewModel();
    // Without a model the balance is 0, so only zero amounts such as "0" or "0.00" pass.
    const double balance = model ? model->balance().doubleValue() : 0;
    // The text is checked as it would read after the edit, with the range counted in UTF-16 units,
    // so a change that would make it invalid never reaches the field.
    return acceptsAmount(fnd::stringByReplacingUtf16Range(field.text(), range.location, range.length, replacement), balance);
}

void QVBalanceApplyController::onApplyBtn()
{
    auto model = viewModel();
    if (!model || !m_moneyField || !m_applyChannelField)
        return;
    const std::string money = m_moneyField->text();
    // The field only takes plain decimals; anything else counts as no amount.
    auto amount = scanAmount(money);
    if (money.empty() || !amount) {
        Toast::error(EmptyMoneyMessage);
        return;
    }
    // The 0.0001 margin absorbs rounding. With a minimum of 10, "9.99" gives 9.9901 < 10 and is
    // refused, while "10" passes.
    if (amount->value + 0.0001 < model->limitMoney()) {
        Toast::error(fnd::format(BelowMinimumFormat, QVHelper::stringDecimalNum(model->limitMoney())));
        return;
    }
    const std::string account = m_applyChannelField->text();
    if (account.empty()) {
        Toast::error(EmptyAccountMessage);
        return;
    }
    // Falls back to the first channel when there is no segment control.
    const Channel& channel = channelAt(m_segmentTag ? m_segmentTag->value() : 0);
    auto alert = AlertViewManager::alertManagerWithTitle(std::string(ConfirmTitle),
        fnd::format(ConfirmMessageFormat, money, channel.title, account), AlertViewManager::StyleAlert);
    if (!alert)
        return;
    std::weak_ptr<QVBalanceViewModel> weakModel = model;
    // The amount, the channel type and the account are copied into the action, so the request
    // sends what the confirmation showed, even if the fields change afterwards.
    QVBalanceViewModel::ApplyInput input { amount->value, channel.type, account };
    // The action holds the model weakly. If the model is gone when the user confirms, nothing is
    // sent.
    alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default, [weakModel, input](const auto&) {
        if (auto m = weakModel.lock())
            m->applyCommand()->execute(input);
    }));
    // Cancel has no handler and only closes the alert.
    alert->addAction(AlertAction::actionWithTitle(std::string("取消"), ui::AlertActionStyle::Cancel));
    alert->showInController(sharedController());
}
