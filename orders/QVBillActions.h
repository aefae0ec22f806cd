#pragma once

#include "orders/QVBillPayDelegate.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What a page showing a bill does for the bill's cancel and pay buttons: the order list and the
// order detail both use it. Cancelling asks "是否取消订单" first and alerts "取消订单失败" when
// the server refuses; paying presents the payment page. After a cancel (done or refused) and
// after the payment page closes, the bill's status is fetched again under a HUD on the page's
// window; a failed fetch shows an error banner. The page says where its alerts and banners go
// and what a fetched status changes on it. A light value: make one whenever it is needed.
class QVBillActions {
public:
    // The controller alerts are shown in and whose view takes the banners.
    using MessagesController = std::function<std::shared_ptr<ui::ViewController>()>;
    // Called once the bill's status has been fetched into the header.
    using StatusFetched = std::function<void(const std::shared_ptr<QVOrderMainViewModel>&)>;

    // Subscriptions go into `bindings`; nothing is done once `page` has gone.
    QVBillActions(const std::shared_ptr<ui::ViewController>& page, const std::shared_ptr<rx::CompositeDisposable>& bindings,
        MessagesController messages, StatusFetched fetched);

    void confirmCancel(const std::shared_ptr<QVOrderMainViewModel>&) const;
    void cancel(const std::shared_ptr<QVOrderMainViewModel>&) const;
    void updateStatus(const std::shared_ptr<QVOrderMainViewModel>&) const;
    // Presents the payment page for the bill from the page, telling `delegate` how it closed.
    void pay(const std::shared_ptr<QVOrderMainViewModel>&, const std::shared_ptr<QVBillPayDelegate>& delegate) const;
    // The payment page reported the bill paid: a success banner with a non-empty message, then
    // the status is fetched.
    void paid(const std::shared_ptr<QVOrderMainViewModel>&, const std::optional<std::string>& msg) const;

private:
    static std::shared_ptr<ui::View> hudView(ui::ViewController&);
    // Hides the HUDs on the page's window; false when the page has gone.
    bool hideHUD(bool animated) const;
    void add(const std::shared_ptr<rx::Disposable>&) const;

    std::weak_ptr<ui::ViewController> m_page;
    std::weak_ptr<rx::CompositeDisposable> m_bindings;
    MessagesController m_messages;
    StatusFetched m_fetched;
};
