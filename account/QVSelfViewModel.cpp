/*
 * Turns the balance reply into the me page's figures and runs the version query. refreshBalance
 * and checkVersionCommand each build their command once and cache it. The coupon dot compares the
 * reply's total coupon count with the count that readNewCoupon stores in user defaults, so it
 * stays off until the total grows past what was last read.
 */
#include "account/QVSelfViewModel.h"

#include "net/QVFinanceService.h"
#include "net/QVHostService.h"
#include "ui/QVHelper.h"
#include "platform/foundation/UserDefaults.h"

CM_DEFINE_CLASS(QVSelfViewModel)

std::optional<std::string> QVSelfViewModel::decimalText(const fnd::Value& number)
{
    if (number.type() != fnd::Value::Type::Integer && number.type() != fnd::Value::Type::Double)
        return std::nullopt;
    return QVHelper::stringDecimalNum(number);
}

std::shared_ptr<QVSelfViewModel::BalanceCommand> QVSelfViewModel::refreshBalance()
{
    // Repeated calls return the same command object instead of building a new one.
    if (m_refreshBalance)
        return m_refreshBalance;
    // The command is held by this model, so its closures capture the model weakly; a strong
    // capture would keep the model alive through its own member.
    std::weak_ptr<QVSelfViewModel> weak = std::static_pointer_cast<QVSelfViewModel>(shared_from_this());
    m_refreshBalance = BalanceCommand::create([weak](const fnd::Value&) {
        // doNext applies each reply before subscribers see it, and only while the model lives; a
        // failed request never reaches it.
        return QVFinanceService::myBalance().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->showFigures(data);
        });
    });
    return m_refreshBalance;
}

void QVSelfViewModel::showFigures(const fnd::Value& data)
{
    // A field that is missing or not a number turns into nil through decimalText.
    setBalance(decimalText(data["useCash"]));
    setCoupon(decimalText(data["useCouponNum"]));
    setHaveNewBalance(data["cashStatus"].boolValue());
    setAllCouponCount(data["allCouponNum"].integerValue());

    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // With nothing stored, any positive total shows the dot. Otherwise the stored count is
    // compared with the total: stored 3 with a total of 5 shows the dot, and stored 5 with a total
    // of 5 hides it.
    if (defaults.objectForKey(kCouponCountKey).isNull() && allCouponCount() > 0)
        setHaveNewCoupon(true);
    else
        setHaveNewCoupon(defaults.integerForKey(kCouponCountKey) < allCouponCount());
}

std::shared_ptr<QVSelfViewModel::VersionCommand> QVSelfViewModel::checkVersionCommand()
{
    if (!m_checkVersionCommand)
        m_checkVersionCommand = VersionCommand::create([](const fnd::Value&) { return QVHostService::haveNewVersion(); });
    return m_checkVersionCommand;
}

void QVSelfViewModel::readNewBalance()
{
    setHaveNewBalance(false);
}

void QVSelfViewModel::readNewCoupon()
{
    setHaveNewCoupon(false);
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // The next showFigures compares against this total; synchronize writes it out at once.
    defaults.setObject(fnd::Value(allCouponCount()), kCouponCountKey);
    defaults.synchronize();
}

void QVSelfViewModel::bindBalance(rx::Signal<fnd::Value> balances)
{
    std::weak_ptr<QVSelfViewModel> weak = std::static_pointer_cast<QVSelfViewModel>(shared_from_this());
    // The subscription ends with the model's lifetime as well as with the Signal, and the weak
    // capture skips values that arrive after the model is gone.
    balances.takeUntil(m_lifetime).subscribeNext([weak](const fnd::Value& number) {
        if (auto self = weak.lock())
            self->setBalance(decimalText(number));
    });
}
