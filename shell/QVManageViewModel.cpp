#include "shell/QVManageViewModel.h"

#include "core/QVGlobalData.h"
#include "platform/foundation/SharedInstance.h"

#include <mutex>

CM_DEFINE_CLASS(QVManageViewModel)

namespace {

fnd::SharedInstance<QVManageViewModel>& sharedSlot()
{
    // The shared registry's user is the one the account models update.
    static auto* slot = new fnd::SharedInstance<QVManageViewModel>([] {
        auto registry = QVManageViewModel::create();
        QVUserViewModel::setRegistryUser(registry->user());
        return registry;
    });
    return *slot;
}

}

std::shared_ptr<QVManageViewModel> QVManageViewModel::shareObject()
{
    return sharedSlot().get();
}

void QVManageViewModel::resetForTesting()
{
    sharedSlot().reset();
}

std::shared_ptr<QVManageViewModel> QVManageViewModel::create()
{
    auto registry = std::shared_ptr<QVManageViewModel>(new QVManageViewModel);
    registry->observeSession();
    return registry;
}

QVManageViewModel::QVManageViewModel()
    : m_user(QVUserViewModel::create())
{
}

QVManageViewModel::~QVManageViewModel()
{
    if (m_sessionObservation)
        m_sessionObservation->dispose();
    m_addToCarObservation->dispose();
}

void QVManageViewModel::observeSession()
{
    std::weak_ptr<QVManageViewModel> weak = std::static_pointer_cast<QVManageViewModel>(shared_from_this());
    // The current value at once, then one delivery per assignment, equal or not.
    m_sessionObservation = QVGlobalData::sharedObj()->isInitCompleteSignal().subscribeNext([weak](bool initComplete) {
        if (auto self = weak.lock())
            self->initCompleteChanged(initComplete);
    });
}

void QVManageViewModel::initCompleteChanged(bool initComplete)
{
    if (initComplete)
        configViewModel(m_user->storeId());
    else
        clearViewModel();
}

void QVManageViewModel::configViewModel(std::int64_t)
{
    makeShopCarViewModel();
}

void QVManageViewModel::clearViewModel()
{
    m_addToCarObservation->setDisposable(nullptr);
    setShopCarViewModel(nullptr);
}

void QVManageViewModel::makeShopCarViewModel()
{
    auto cart = QVShopCarViewModel::create();
    setShopCarViewModel(cart);
    cart->loadShopCar()->execute();

    std::weak_ptr<QVManageViewModel> weak = std::static_pointer_cast<QVManageViewModel>(shared_from_this());
    // One execution after the other; each value is an add the server accepted.
    m_addToCarObservation->setDisposable(cart->addToCar()->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The current cart, not necessarily the one that added; a running load refuses this one.
        if (auto current = self->shopCarViewModel())
            current->loadShopCar()->execute();
    }));
}

std::shared_ptr<QVMsgViewModel> QVManageViewModel::msg() const
{
    if (!m_msg)
        m_msg = QVMsgViewModel::create();
    return m_msg;
}
