#pragma once

#include "core/QVBaseViewModel.h"

#include "account/QVUserViewModel.h"
#include "cart/QVShopCarViewModel.h"
#include "home/QVMsgViewModel.h"
#include "platform/rx/Property.h"
#include "platform/rx/SerialDisposable.h"

#include <cstdint>
#include <memory>

// The app-wide registry of the long-lived view models: the signed-in user (made with the
// registry, never replaced), the cart of the signed-in store and the unread-message model (made
// on first read, never replaced).
//
// The cart follows the session's isInitComplete, starting with its current value: every YES
// (also a repeated one) makes a new cart, loads it and replaces the previous one; every NO drops
// the cart. Each accepted add-to-cart of the current cart reloads the current cart (unless a
// load is still running). Main thread only.
class QVManageViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVManageViewModel, QVBaseViewModel,
        (accessor, std::shared_ptr<QVShopCarViewModel>, shopCarViewModel, setShopCarViewModel),
        (readonly, std::shared_ptr<QVUserViewModel>, user),
        (readonly, std::shared_ptr<QVMsgViewModel>, msg));

    // The process's registry, made on first use and never destroyed.
    static std::shared_ptr<QVManageViewModel> shareObject();
    // A new registry observing the current session singleton (shareObject() makes one; tests
    // make their own).
    static std::shared_ptr<QVManageViewModel> create();
    // The next shareObject() makes a new registry (tests).
    static void resetForTesting();

    // The store id is not used: makes a new cart (makeShopCarViewModel()).
    void configViewModel(std::int64_t storeId);
    // Drops the cart.
    void clearViewModel();
    // Makes a new cart, loads it at once and reloads it after each accepted add-to-cart.
    void makeShopCarViewModel();

    // Nil until the user's data is loaded and after the user is cleared. Observers hear the
    // current cart, then every assignment.
    std::shared_ptr<QVShopCarViewModel> shopCarViewModel() const { return m_shopCarViewModel.get(); }
    void setShopCarViewModel(std::shared_ptr<QVShopCarViewModel> cart) { m_shopCarViewModel.set(std::move(cart)); }
    rx::Signal<std::shared_ptr<QVShopCarViewModel>> shopCarViewModelSignal() const { return m_shopCarViewModel.signal(); }

    const std::shared_ptr<QVUserViewModel>& user() const { return m_user; }
    // Made on first read.
    std::shared_ptr<QVMsgViewModel> msg() const;

    ~QVManageViewModel() override;

protected:
    QVManageViewModel();

private:
    void observeSession();
    void initCompleteChanged(bool initComplete);

    std::shared_ptr<QVUserViewModel> m_user;
    mutable std::shared_ptr<QVMsgViewModel> m_msg;
    rx::Property<std::shared_ptr<QVShopCarViewModel>> m_shopCarViewModel;
    std::shared_ptr<rx::Disposable> m_sessionObservation;
    // The current cart's add-to-cart observation; replaced with the cart.
    std::shared_ptr<rx::SerialDisposable> m_addToCarObservation = rx::SerialDisposable::create();
};
