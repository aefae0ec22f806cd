#pragma once

#include "core/QVBaseViewController.h"
#include "hybrid/QVWebProgressBar.h"

#include "platform/web/HostFilter.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <string>

// The plain web page screen: one web page with a thin progress bar, the page's title as the
// screen's title, a back control that walks the page's history before leaving the screen and a
// reload control. Pages get no way to call into the application.
//
// Addresses come from outside the application (notifications, banners, app paths), so only
// https pages of the hosts in the deployment setting QVWebAllowedHosts open here (http to the
// loopback host too, for local testing); another https address goes to the system's browser and
// anything else (file:, data:, javascript:, ...) loads nothing. Navigations inside the page are
// held to the same hosts.
class QVWebViewController : public QVBaseViewController, public web::WebViewDelegate {
    CM_PROPERTIES(QVWebViewController, QVBaseViewController, (accessor, std::string, webUrl, setWebUrl));

public:
    static std::shared_ptr<QVWebViewController> create() { return std::shared_ptr<QVWebViewController>(new QVWebViewController); }

    const std::string& webUrl() const { return m_webUrl; }
    // A different address is kept and loaded (during set-up when the view is not loaded yet).
    void setWebUrl(std::string url);

    // The hosts whose pages open inside the application (from the deployment settings).
    static web::HostFilter allowedHosts();

    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<web::WebView>& webViewForiOS7() const { return m_webView; }
    const std::shared_ptr<QVWebProgressBar>& progressView() const { return m_progressView; }

    void onBackAction();
    void onRefreshAction();

    void viewDidLoad() override;

    // Web view delegate.
    void didChangeProgress(const std::shared_ptr<web::WebView>&, double progress) override;
    void didRefuseLoadWithRequest(const std::shared_ptr<web::WebView>&, const net::URLRequest&) override;

protected:
    QVWebViewController() = default;

private:
    void loadWebUrl();

    std::string m_webUrl;
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<web::WebView> m_webView;
    std::shared_ptr<QVWebProgressBar> m_progressView;
};
