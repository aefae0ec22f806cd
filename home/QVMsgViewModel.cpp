/*
 * Builds, once per view model, the command that asks the message service and writes haveMsg from
 * the reply.
 */
#include "home/QVMsgViewModel.h"

#include "net/QVMsgService.h"

CM_DEFINE_CLASS(QVMsgViewModel)

std::shared_ptr<QVMsgViewModel::CheckCommand> QVMsgViewModel::checkIfHaveMsgCommand()
{
    if (m_checkIfHaveMsgCommand)
        return m_checkIfHaveMsgCommand;
    // The command is stored in this object, so it captures it weakly.
    std::weak_ptr<QVMsgViewModel> weak = std::static_pointer_cast<QVMsgViewModel>(shared_from_this());
    m_checkIfHaveMsgCommand = CheckCommand::create([weak](const fnd::Value&) {
        return QVMsgService::haveNewMsg().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->setHaveMsg(data["newMesNum"].integerValue() >= 1);
        });
    });
    return m_checkIfHaveMsgCommand;
}
