#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVBillPayDelegate.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/web/HostFilter.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// Pays one bill in a web page, presented modally under its own bar "在线支付" with a close button.
// On its first appearance it asks the store for the bill's payment address and loads it; after
// the first finished load it runs the page script "$('.shopInfo').click();". The payment pages
// end by opening "cratemill://onBillPayResult?success=true" (a link, a script, or the payment
// service's server redirect answering the confirm button), which closes the page and reports
// the payment to the delegate once the page is gone; the close button reports a cancel.
//
// What the page trusts: the payment address is loaded only when it is https on a host of the
// allowed web hosts (DeploymentSettings::webAllowedHosts); a reply without such an address is a
// failed address step (error banner, failure view). Inside the page only https navigations to
// those hosts and "about:blank" load. No "cratemill" address is ever loaded; a result counts only
// when the address asked for in this opening has loaded, the page shown (for a server redirect:
// the address that answered with it, in the main frame) is on that address's host over https,
// and nothing was accepted and no close begun before. Addresses are never logged.
// Scene "QVBillPayController" of "UserCenter".
class QVBillPayController : public QVBaseViewController, public web::WebViewDelegate {
    CM_PROPERTIES(QVBillPayController, QVBaseViewController);

public:
    static constexpr const char* Title = "在线支付";
    static constexpr const char* ReloadTitle = "加载失败，重新加载试试吧!";
    static constexpr const char* PageScript = "$('.shopInfo').click();";
    static constexpr const char* ResultScheme = "cratemill";
    static constexpr const char* ResultHost = "onBillPayResult";

    static std::shared_ptr<QVBillPayController> create();
    ~QVBillPayController() override;

    std::shared_ptr<QVOrderMainViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVOrderMainViewModel>(QVBaseViewController::viewModel());
    }
    std::shared_ptr<QVBillPayDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVBillPayDelegate>& v) { m_delegate = v; }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::Constraint> viewTopCons() const { return m_viewTopCons.lock(); }
    void setViewTopCons(const std::shared_ptr<ui::Constraint>& v) { m_viewTopCons = v; }
    std::shared_ptr<web::WebView> webView() const { return m_webView.lock(); }
    void setWebView(const std::shared_ptr<web::WebView>& v) { m_webView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }
    // The bar made when the page has no navigation controller.
    std::shared_ptr<ui::NavigationBar> navigationBar() const { return m_bar.lock(); }

    bool m_isExe { false };
    bool m_isShowOrderInfo { false };

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The close button: dismisses the page, then tells the delegate payCancelWithViewModel.
    void onCancelAction();
    // The failure view's button: asks for the payment address again.
    void onReloadAction();
    void initProgressView();

    // The hosts whose pages may open inside the payment page.
    static web::HostFilter allowedHosts();
    // The pairs of a result address's query: split at "&", then at "="; the key is the text
    // before the first "=", the value what follows up to a second "=" ("" when the pair has no
    // "="), "+" read as a space and percent-escapes decoded as UTF-8; a value that does not
    // decode drops its key; a later pair replaces an earlier one.
    static std::map<std::string, std::string> resultParameters(const std::string& url);

    void webViewDidStartLoad(const std::shared_ptr<web::WebView>&) override { }
    void webViewDidFinishLoad(const std::shared_ptr<web::WebView>&) override;
    void didFailLoadWithError(const std::shared_ptr<web::WebView>&, const fnd::Error&) override;
    bool shouldStartLoadWithRequest(const std::shared_ptr<web::WebView>&, const net::URLRequest&, web::NavigationType) override;
    // Server redirects count as the page's own navigations: a redirect of the main frame to the
    // result, answered by the payment address's host over https, reports as a link would.
    bool shouldStartNavigation(const std::shared_ptr<web::WebView>&, const web::NavigationAction&) override;

protected:
    QVBillPayController() { setTitle(Title); }

private:
    void requestPayUrl();
    void showFailure(const std::string& title);
    void acceptResult(const web::NavigationAction&);
    void close(bool paid);
    void setSpinning(bool);

    std::weak_ptr<QVBillPayDelegate> m_delegate;
    std::weak_ptr<ui::Constraint> m_viewTopCons;
    std::weak_ptr<web::WebView> m_webView;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::weak_ptr<ui::NavigationBar> m_bar;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    // The host of the payment address loaded in this opening, and whether it has loaded.
    std::optional<std::string> m_payHost;
    bool m_payPageLoaded { false };
    // A result was accepted or a close begun: nothing more is reported.
    bool m_closing { false };
};
