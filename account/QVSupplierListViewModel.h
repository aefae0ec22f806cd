#pragma once

#include "core/QVBaseViewModel.h"
#include "core/QVGlobalData.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>

// The suppliers the store is bound to. Main thread only.
class QVSupplierListViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVSupplierListViewModel, QVBaseViewModel, (accessor, fnd::Value, list, setList, "NSArray"));

    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    // fetchList is made here.
    static std::shared_ptr<QVSupplierListViewModel> create();

    // Input ignored. GET "/api/store/agents"; each reply's "agents" entry becomes `list` (absent
    // until the first reply) before the reply's "data" object is sent on. Errors pass unchanged.
    std::shared_ptr<FetchCommand> fetchList() const { return m_fetchList; }

    fnd::Value list() const { return m_list.get(); }
    void setList(fnd::Value list) { m_list.set(std::move(list)); }
    // The current list, then every assignment.
    rx::Signal<fnd::Value> listSignal() const { return m_list.signal(); }

protected:
    QVSupplierListViewModel() = default;

private:
    rx::Property<fnd::Value> m_list;
    std::shared_ptr<FetchCommand> m_fetchList;
};
