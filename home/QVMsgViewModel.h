#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>

// Whether unread messages are waiting; one instance lives in the view-model registry (`msg`).
// Main thread only.
class QVMsgViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVMsgViewModel, QVBaseViewModel, (accessor, bool, haveMsg, setHaveMsg));

    using CheckCommand = rx::Command<fnd::Value, fnd::Value>;

    static std::shared_ptr<QVMsgViewModel> create() { return std::shared_ptr<QVMsgViewModel>(new QVMsgViewModel); }

    // Input ignored. Asks "/api/push/remind": haveMsg becomes YES when "newMesNum" is 1 or more,
    // else NO; a failure leaves haveMsg as it was. Values: the reply's "data" object.
    std::shared_ptr<CheckCommand> checkIfHaveMsgCommand();

    // Observers hear every assignment, equal or not.
    bool haveMsg() const { return m_haveMsg.get(); }
    void setHaveMsg(bool value) { m_haveMsg.set(value); }
    rx::Signal<bool> haveMsgSignal() const { return m_haveMsg.signal(); }

protected:
    QVMsgViewModel() = default;

private:
    std::shared_ptr<CheckCommand> m_checkIfHaveMsgCommand;
    rx::Property<bool> m_haveMsg { false };
};
