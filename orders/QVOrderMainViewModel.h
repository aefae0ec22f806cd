#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/foundation/Date.h"
#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The header of a bill: a pending one that the cart builds (billId 0, a client-made mobileBillId)
// or one listed by the store API. Filled by initWithInfo() from the JSON keys of the property names;
// a "payStatus" of "succ" is kept as "success" (a bill is paid when payStatus is "success").
// Main thread only.
class QVOrderMainViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderMainViewModel, QVBaseViewModel,
        (std::int64_t, billId, setBillId),
        (std::optional<std::string>, agentName, setAgentName),
        (std::optional<std::string>, agentCode, setAgentCode),
        (std::optional<std::string>, code, setCode),
        (std::optional<std::string>, receiveAddress, setReceiveAddress),
        (std::optional<std::string>, receiveContactor, setReceiveContactor),
        (std::optional<std::string>, receiveContactInfo, setReceiveContactInfo),
        (double, total, setTotal),
        (double, originalTotal, setOriginalTotal),
        (std::optional<fnd::Date>, saleDate, setSaleDate),
        (std::optional<std::string>, mobileBillId, setMobileBillId),
        (std::optional<std::string>, remark, setRemark),
        (accessor, std::optional<std::string>, status, setStatus),
        (accessor, std::optional<std::string>, payStatus, setPayStatus));

    using PayUrlCommand = rx::Command<fnd::Value, fnd::Value>;

    // Every header, also one made by initWithInfo(), has its fetchPayUrlCMD.
    static std::shared_ptr<QVOrderMainViewModel> create();

    // Input ignored; one execution at a time. POSTs for the payment page of the bill (billId as it
    // is when executed); its value is the reply's "data" object ("payUrl" or "msg").
    const std::shared_ptr<PayUrlCommand>& fetchPayUrlCMD() const { return m_fetchPayUrlCMD; }

    // The bill's status and pay status; observers hear the current value, then every assignment.
    std::optional<std::string> status() const { return m_status.get(); }
    void setStatus(std::optional<std::string> v) { m_status.set(std::move(v)); }
    rx::Signal<std::optional<std::string>> statusSignal() const { return m_status.signal(); }
    std::optional<std::string> payStatus() const { return m_payStatus.get(); }
    void setPayStatus(std::optional<std::string> v) { m_payStatus.set(std::move(v)); }
    rx::Signal<std::optional<std::string>> payStatusSignal() const { return m_payStatus.signal(); }

    // Asks for the bill's status; each reply's "status" and "payStatus" (texts) replace this
    // header's before the reply is passed on. Errors pass unchanged and change nothing.
    rx::Signal<fnd::Value> updateOrderStatus();
    // Cancels the bill on the server; the reply is passed on as it is.
    rx::Signal<fnd::Value> cancelOrder();

    fnd::Value convertValue(const fnd::Value& value, const std::string& propertyName) override;

protected:
    QVOrderMainViewModel() = default;

private:
    void setupViewModel();

    std::shared_ptr<PayUrlCommand> m_fetchPayUrlCMD;
    rx::Property<std::optional<std::string>> m_status;
    rx::Property<std::optional<std::string>> m_payStatus;
};
