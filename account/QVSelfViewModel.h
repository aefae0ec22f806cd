#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Lifetime.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The user-defaults key of the total coupon count at the time the coupon pages were last opened
// from the me page (one value for the device).
inline constexpr const char* kCouponCountKey = "kCouponCountKey";

// The figures of the me page: balance and coupons with their news dots, and the version check.
// Main thread only.
class QVSelfViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVSelfViewModel, QVBaseViewModel,
        (accessor, std::optional<std::string>, balance, setBalance),
        (accessor, bool, haveNewBalance, setHaveNewBalance),
        (accessor, std::optional<std::string>, coupon, setCoupon),
        (accessor, bool, haveNewCoupon, setHaveNewCoupon),
        (std::int64_t, allCouponCount, setAllCouponCount));

    using BalanceCommand = rx::Command<fnd::Value, fnd::Value>;
    using VersionCommand = rx::Command<fnd::Value, bool>;

    static std::shared_ptr<QVSelfViewModel> create() { return std::shared_ptr<QVSelfViewModel>(new QVSelfViewModel); }

    // Made on first use. Input ignored. GET "/api/balance/remind": balance "useCash" and coupon
    // "useCouponNum" as decimal texts, haveNewBalance "cashStatus", allCouponCount
    // "allCouponNum"; the coupon dot shows while the count stored under "kCouponCountKey" (none
    // counts as 0) is below allCouponCount. Sends the reply's "data" object. A failure changes
    // nothing.
    std::shared_ptr<BalanceCommand> refreshBalance();
    // Made on first use. Input ignored. YES when the server announces a newer version.
    std::shared_ptr<VersionCommand> checkVersionCommand();

    // Clears the balance dot.
    void readNewBalance();
    // Clears the coupon dot and stores allCouponCount under "kCouponCountKey".
    void readNewCoupon();
    // Every number the Signal sends becomes `balance`, formatted as the figures are, until the
    // Signal ends. The balance page's model hands its balance here.
    void bindBalance(rx::Signal<fnd::Value> balances);

    // Observers hear every assignment, equal or not.
    std::optional<std::string> balance() const { return m_balance.get(); }
    void setBalance(std::optional<std::string> value) { m_balance.set(std::move(value)); }
    rx::Signal<std::optional<std::string>> balanceSignal() const { return m_balance.signal(); }
    bool haveNewBalance() const { return m_haveNewBalance.get(); }
    void setHaveNewBalance(bool value) { m_haveNewBalance.set(value); }
    rx::Signal<bool> haveNewBalanceSignal() const { return m_haveNewBalance.signal(); }
    std::optional<std::string> coupon() const { return m_coupon.get(); }
    void setCoupon(std::optional<std::string> value) { m_coupon.set(std::move(value)); }
    rx::Signal<std::optional<std::string>> couponSignal() const { return m_coupon.signal(); }
    bool haveNewCoupon() const { return m_haveNewCoupon.get(); }
    void setHaveNewCoupon(bool value) { m_haveNewCoupon.set(value); }
    rx::Signal<bool> haveNewCouponSignal() const { return m_haveNewCoupon.signal(); }

    // A number as the me page shows amounts: grouped, at most two fraction digits; nil for
    // anything but a number.
    static std::optional<std::string> decimalText(const fnd::Value& number);

protected:
    QVSelfViewModel() = default;

private:
    void showFigures(const fnd::Value& data);

    std::shared_ptr<BalanceCommand> m_refreshBalance;
    std::shared_ptr<VersionCommand> m_checkVersionCommand;
    rx::Property<std::optional<std::string>> m_balance;
    rx::Property<bool> m_haveNewBalance { false };
    rx::Property<std::optional<std::string>> m_coupon;
    rx::Property<bool> m_haveNewCoupon { false };
    rx::Lifetime m_lifetime;
};
