/*
 * Carries out a bill's cancel, pay and status-refresh flows for a page, and holds the page and its
 * subscription bag only weakly. Every asynchronous step locks the page before it touches the UI,
 * and hideHUD also serves as that check, so a callback that arrives after the page has gone does
 * nothing. The flows chain: both outcomes of a cancel lead to updateStatus, and its success calls
 * the page's StatusFetched callback. Callbacks copy the whole value, so they take their own copies
 * of both std::function members.
 */
#include "orders/QVBillActions.h"

#include "core/QVBaseViewController.h"
#include "orders/QVBillPayController.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "ui/AlertAction.h"
#include "ui/AlertViewManager.h"

QVBillActions::QVBillActions(const std::shared_ptr<ui::ViewController>& page, const std::shared_ptr<rx::CompositeDisposable>& bindings,
    MessagesController messages, StatusFetched fetched)
    : m_page(page)
    , m_bindings(bindings)
    , m_messages(std::move(messages))
    , m_fetched(std::move(fetched))
{
}

std::shared_ptr<ui::View> QVBillActions::hudView(ui::ViewController& page)
{
    // The HUD goes on the window when the view has one; a view that is not yet in a window takes
    // the HUD itself.
    if (auto w = page.view()->window())
        return w;
    return page.view();
}

bool QVBillActions::hideHUD(bool animated) const
{
    auto page = m_page.lock();
    if (page)
        kit::ProgressHUD::hideAllHUDsForView(hudView(*page), animated);
    return bool(page);
}

void QVBillActions::add(const std::shared_ptr<rx::Disposable>& disposable) const
{
    if (auto bindings = m_bindings.lock())
        bindings->add(disposable);
}

void QVBillActions::confirmCancel(const std::shared_ptr<QVOrderMainViewModel>& header) const
{
    auto alert = AlertViewManager::alertManagerWithTitle(std::string("是否取消订单"), std::nullopt, AlertViewManager::StyleAlert);
    // The action holds a copy of this value because the alert can outlive the call.
    alert->addAction(AlertAction::actionWithTitle(std::string("是"), ui::AlertActionStyle::Default,
        [actions = *this, header](const std::shared_ptr<AlertAction>&) {
            auto page = actions.m_page.lock();
            if (!page)
                return;
            // This HUD is hidden, without animation, by either of cancel's callbacks.
            kit::ProgressHUD::showHUDAddedTo(hudView(*page), true);
            actions.cancel(header);
        }));
    alert->addAction(AlertAction::actionWithTitle(std::string("否"), ui::AlertActionStyle::Cancel));
    alert->showInController(m_messages());
}

void QVBillActions::cancel(const std::shared_ptr<QVOrderMainViewModel>& header) const
{
    if (!header)
        return;
    add(header->cancelOrder().subscribe(
        [actions = *this, header](const fnd::Value&) {
            if (actions.hideHUD(false))
                actions.updateStatus(header);
        },
        [actions = *this, header](const fnd::Error& error) {
            if (!actions.hideHUD(false))
                return;
            // The status is refreshed even after a refused cancel, and the failure alert is shown
            // after that.
            actions.updateStatus(header);
            auto alert = AlertViewManager::alertManagerWithTitle(std::string("取消订单失败"), error.localizedDescription(),
                AlertViewManager::StyleAlert);
            alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default));
            alert->showInController(actions.m_messages());
        },
        [] {}));
}

void QVBillActions::updateStatus(const std::shared_ptr<QVOrderMainViewModel>& header) const
{
    auto page = m_page.lock();
    if (!header || !page)
        return;
    // updateStatus shows its own HUD and hides it with animation in either outcome; after a
    // cancel, the cancel's HUD has already been hidden.
    kit::ProgressHUD::showHUDAddedTo(hudView(*page), true);
    add(header->updateOrderStatus().subscribe(
        [actions = *this, header](const fnd::Value&) {
            if (actions.hideHUD(true))
                actions.m_fetched(header);
        },
        [actions = *this](const fnd::Error& error) {
            if (!actions.hideHUD(true))
                return;
            auto text = error.localizedDescription();
            // An empty error description falls back to "请求异常".
            kit::BannerMessage::showNotificationInView(actions.m_messages()->view(), text.empty() ? std::string("请求异常") : text,
                std::nullopt, kit::BannerMessage::Type::Error);
        },
        [] {}));
}

void QVBillActions::pay(const std::shared_ptr<QVOrderMainViewModel>& header, const std::shared_ptr<QVBillPayDelegate>& delegate) const
{
    auto page = m_page.lock();
    if (!page)
        return;
    // The header becomes the payment page's view model; if the scene does not give the controller,
    // nothing is presented.
    auto pay = QVBaseViewController::controllerWithViewModel<QVBillPayController>(header, "UserCenter");
    if (!pay)
        return;
    pay->setDelegate(delegate);
    page->presentViewController(pay, true);
}

void QVBillActions::paid(const std::shared_ptr<QVOrderMainViewModel>& header, const std::optional<std::string>& msg) const
{
    // A missing or empty message shows no banner, but the status is fetched in either case.
    if (msg && !msg->empty())
        kit::BannerMessage::showNotificationInView(m_messages()->view(), *msg, std::nullopt, kit::BannerMessage::Type::Success);
    updateStatus(header);
}
