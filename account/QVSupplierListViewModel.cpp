/*
 * Builds the supplier-list model and its fetch command. The command wraps the service call and
 * stores each reply's "agents" into list via doNext. It holds the model weakly, so the command
 * does not keep the model alive.
 */
#include "account/QVSupplierListViewModel.h"

#include "net/QVAccountService.h"

CM_DEFINE_CLASS(QVSupplierListViewModel)

std::shared_ptr<QVSupplierListViewModel> QVSupplierListViewModel::create()
{
    auto model = std::shared_ptr<QVSupplierListViewModel>(new QVSupplierListViewModel);
    std::weak_ptr<QVSupplierListViewModel> weak = model;
    model->m_fetchList = FetchCommand::create([weak](const fnd::Value&) {
        return QVAccountService::supplierList().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->setList(data["agents"]);
        });
    });
    return model;
}
