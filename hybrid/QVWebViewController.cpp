/*
 * Shows a web page, with a progress bar, the page title and back and reload controls. `setWebUrl`
 * stores the address and `loadWebUrl` loads it once the web view exists; addresses outside the
 * allowed hosts never load in the web view, and https ones go to the system. The web view reports
 * progress and refused navigations to this controller, its delegate.
 */
#include "hybrid/QVWebViewController.h"

#include "core/DeploymentSettings.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

CM_DEFINE_CLASS(QVWebViewController)

web::HostFilter QVWebViewController::allowedHosts()
{
    return web::HostFilter::parse(DeploymentSettings::webAllowedHosts());
}

void QVWebViewController::setWebUrl(std::string url)
{
    // The same address neither reloads nor restarts the page.
    if (url == m_webUrl)
        return;
    m_webUrl = std::move(url);
    // Before `viewDidLoad` the address is only stored; `viewDidLoad` loads it.
    if (m_webView)
        loadWebUrl();
}

void QVWebViewController::loadWebUrl()
{
    if (m_webUrl.empty())
        return;
    // The host filter is read from the deployment settings on each load.
    if (!allowedHosts().allowsURL(m_webUrl)) {
        if (web::HostFilter::schemeOf(m_webUrl) == "https")
            ui::Application::sharedApplication()->openURL(m_webUrl);
        return;
    }
    net::URLRequest request;
    request.URL = m_webUrl;
    m_webView->loadRequest(request);
}

void QVWebViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setTitle("加载中...");
    // The bar buttons capture the controller weakly, so they do not keep it alive.
    auto weakSelf = std::weak_ptr<QVWebViewController>(std::static_pointer_cast<QVWebViewController>(shared_from_this()));

    // The page area lies between the bars.
    auto bounds = view()->bounds();
    // The content view lies between the layout guides; the web view and the bar are placed inside
    // it.
    m_contentView = ui::View::create(bounds);
    view()->addSubview(m_contentView);
    m_contentView->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(topLayoutGuide(), ui::LayoutAttribute::Bottom);
        make.bottom.equalTo(bottomLayoutGuide(), ui::LayoutAttribute::Top);
        make.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });

    m_webView = web::WebView::create(bounds);
    m_webView->setPageBackgroundColor(C1());
    m_webView->setBackgroundColor(C1());
    m_webView->setScalesPageToFit(true);
    // The same filter judges navigations inside the page.
    m_webView->setHostFilter(allowedHosts());
    m_webView->setDelegate(std::static_pointer_cast<QVWebViewController>(shared_from_this()));
    loadWebUrl();
    m_contentView->addSubview(m_webView);
    m_webView->makeConstraints([&](ui::ConstraintMaker& make) { make.edges.equalTo(m_contentView); });

    // The 2-point progress bar lies over the web view's top edge.
    m_progressView = QVWebProgressBar::create({ 0, 0, bounds.width(), 2 });
    m_contentView->addSubview(m_progressView);
    m_progressView->makeConstraints([&](ui::ConstraintMaker& make) {
        make.attributes({ ui::LayoutAttribute::Top, ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalTo(m_contentView);
        make.height.equalTo(2);
    });

    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::create(gfx::Image::named("navigationBackBtn"), ui::BarButtonItemStyle::Plain,
        [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->onBackAction();
        }));
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::create("刷新", ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
        if (auto self = weakSelf.lock())
            self->onRefreshAction();
    }));
}

void QVWebViewController::onRefreshAction()
{
    if (m_webView)
        m_webView->reload();
}

void QVWebViewController::onBackAction()
{
    // Back first walks the page's history and leaves the screen only when there is none.
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void QVWebViewController::didChangeProgress(const std::shared_ptr<web::WebView>& webView, double progress)
{
    // Each progress step also reads the page's title again, so the screen title follows the page.
    m_progressView->setProgress(progress, true);
    auto weakSelf = std::weak_ptr<QVWebViewController>(std::static_pointer_cast<QVWebViewController>(shared_from_this()));
    webView->evaluateJavaScript("document.title", [weakSelf](const fnd::Value& result, const std::optional<fnd::Error>& error) {
        auto self = weakSelf.lock();
        // On an error the previous title stays.
        if (!self || error)
            return;
        self->setTitle(result.stringValue());
    });
}

// Refused requests open in the system only when they are https.
void QVWebViewController::didRefuseLoadWithRequest(const std::shared_ptr<web::WebView>&, const net::URLRequest& request)
{
    // A link to another site opens in the system's browser, never inside the application.
    if (web::HostFilter::schemeOf(request.URL) == "https")
        ui::Application::sharedApplication()->openURL(request.URL);
}
