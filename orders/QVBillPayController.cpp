/*
 * Runs one bill's payment in an embedded web view. viewDidAppear fires the view model's address
 * command, the reply is checked and then loaded, and the web view's delegate callbacks drive the
 * spinner, the failure view and the result check. Navigation filtering and result acceptance share
 * state: m_payHost and m_payPageLoaded are reset for each request and set by the reply and by a
 * finished load, and m_closing stops all later reports once a close begins. close dismisses the
 * page first and tells the delegate in the dismissal's completion.
 */
#include "orders/QVBillPayController.h"

#include "core/DeploymentSettings.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/foundation/WebAddress.h"
#include "platform/kit/BannerMessage.h"
#include "platform/net/URLError.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/QVIBButton.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>

CM_DEFINE_CLASS(QVBillPayController)

namespace {

std::string lower(std::string text)
{
    // Each byte is passed as unsigned char because std::tolower is undefined for negative char
    // values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}

std::shared_ptr<QVBillPayController> QVBillPayController::create()
{
    return std::shared_ptr<QVBillPayController>(new QVBillPayController);
}

QVBillPayController::~QVBillPayController()
{
    // The delegate is detached before loading stops, so the web view does not call back into a
    // controller that is being destroyed.
    m_bindings->dispose();
    if (auto web = webView()) {
        web->setDelegate({});
        web->stopLoading();
    }
}

web::HostFilter QVBillPayController::allowedHosts()
{
    // The filter is parsed again from the deployment setting on every call.
    return web::HostFilter::parse(DeploymentSettings::webAllowedHosts());
}

void QVBillPayController::viewDidLoad()
{
    // Both flags are reset before the base class loads, so a reloaded view asks for the address
    // again and runs the page script again.
    m_isExe = false;
    m_isShowOrderInfo = false;
    QVBaseViewController::viewDidLoad();
    auto top = viewTopCons();
    // The offset starts at 0, so the bar's height added below is the only inset.
    if (top)
        top->setConstant(0);
    std::weak_ptr<QVBillPayController> weak = std::static_pointer_cast<QVBillPayController>(sharedController());
    // Only a page with no navigation controller builds its own bar with the close button.
    if (!navigationController()) {
        auto bar = ui::NavigationBar::create({ 0, 0, view()->bounds().width(), ui::NavigationBar::Height });
        auto item = ui::NavigationItem::create(Title);
        item->setRightBarButtonItem(ui::BarButtonItem::create(ui::BarButtonSystemItem::Stop, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock())
                self->onCancelAction();
        }));
        bar->pushNavigationItem(item, false);
        bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view()->addSubview(bar);
        m_bar = bar;
        // The content starts below the bar (status bar and 44 points).
        if (top)
            top->setConstant(top->constant() + ui::NavigationBar::Height);
    }
    initProgressView();
    if (auto reload = QVHelper::createReloadViewOnSuperView(reloadView(), "Failure", ReloadTitle)) {
        reload->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    }
    if (auto web = webView()) {
        // The controller is its own web delegate; the cast goes through the concrete type to reach
        // the WebViewDelegate base.
        web->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(std::static_pointer_cast<QVBillPayController>(sharedController())));
        web->setScalesPageToFit(true);
        // The page filters every navigation itself (the result address is not a web host).
        web->setHostFilter(std::nullopt);
        // The web view is shown exactly when the failure view is hidden.
        if (auto reload = reloadView())
            web->setHidden(!reload->isHidden());
    }
    auto model = viewModel();
    if (!model)
        return;
    auto command = model->fetchPayUrlCMD();
    // Each new execution hides the failure view and starts the spinner; the change back to false
    // is ignored, since webViewDidFinishLoad and showFailure stop the spinner.
    m_bindings->add(command->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (auto web = self->webView())
            web->setHidden(false);
        self->setSpinning(true);
    }));
    // concat flattens each execution's signal in turn, so replies arrive in the order the
    // executions began.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value& reply) {
        auto self = weak.lock();
        if (!self || self->m_closing)
            return;
        // A missing or non-string payUrl becomes "", which fails the parse below and takes the
        // failure path.
        auto address = reply["payUrl"].asString().value_or(std::string());
        auto parsed = fnd::WebAddress::parse(address);
        if (parsed && parsed->scheme() == "https" && allowedHosts().allowsHost(parsed->host())) {
            self->m_payHost = parsed->host();
            // This is cleared again so that a result cannot count until the new address has
            // finished loading.
            self->m_payPageLoaded = false;
            if (auto reload = self->reloadView())
                reload->setHidden(true);
            if (auto web = self->webView()) {
                web->setHidden(false);
                net::URLRequest request;
                request.URL = address;
                web->loadRequest(request);
            }
            return;
        }
        // No usable address: the address step failed.
        auto msg = reply["msg"].asString();
        self->showFailure(msg && !msg->empty() ? *msg : std::string("请求异常"));
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        // Errors that arrive after a close has begun are ignored.
        if (auto self = weak.lock(); self && !self->m_closing)
            self->showFailure(error.localizedDescription());
    }));
}

void QVBillPayController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    // Only the first appearance for each loaded view asks for the address; later appearances do
    // not.
    if (m_isExe)
        return;
    m_isExe = true;
    requestPayUrl();
}

void QVBillPayController::requestPayUrl()
{
    auto model = viewModel();
    if (!model)
        return;
    // The host is cleared first, so no result is accepted from a page left over from an earlier
    // address while the new one is being fetched.
    m_payHost.reset();
    m_payPageLoaded = false;
    model->fetchPayUrlCMD()->execute(fnd::Value());
}

void QVBillPayController::initProgressView()
{
    m_progressView = addSpinnerFillingBox(progressContainer(), C7());
}

void QVBillPayController::setSpinning(bool on)
{
    // Before initProgressView has run there is no spinner, and this does nothing.
    if (!m_progressView)
        return;
    if (on)
        m_progressView->startAnimating();
    else
        m_progressView->stopAnimating();
}

void QVBillPayController::showFailure(const std::string& title)
{
    setSpinning(false);
    kit::BannerMessage::showNotificationInView(view(), title, std::nullopt, kit::BannerMessage::Type::Error);
    auto reload = reloadView();
    // After the failure view is shown, the web view hides exactly when that view is visible;
    // without a failure view the web view stays visible.
    QVHelper::animateShowingView(reload);
    if (auto web = webView())
        web->setHidden(reload && !reload->isHidden());
}

void QVBillPayController::onReloadAction()
{
    requestPayUrl();
}

void QVBillPayController::onCancelAction()
{
    if (m_closing)
        return;
    close(false);
}

void QVBillPayController::close(bool paid)
{
    // This is set before dismissing, so results, errors and further taps on the close button that
    // arrive during the animation are dropped.
    m_closing = true;
    if (auto web = webView())
        web->stopLoading();
    // A strong reference is captured so the controller, and with it the view model, stays alive
    // until the completion has told the delegate.
    auto self = std::static_pointer_cast<QVBillPayController>(sharedController());
    dismissViewController(true, [self, paid] {
        auto delegate = self->delegate();
        if (!delegate)
            return;
        // The success report always passes std::nullopt as its message.
        if (paid)
            delegate->paySuccessWithViewModel(self->viewModel(), std::nullopt);
        else
            delegate->payCancelWithViewModel(self->viewModel());
    });
}

void QVBillPayController::webViewDidFinishLoad(const std::shared_ptr<web::WebView>& web)
{
    setSpinning(false);
    // Any finished load after an address was accepted marks the page loaded, including later pages
    // of the same payment.
    if (m_payHost)
        m_payPageLoaded = true;
    // The script runs once for each loaded view, after the first finished load.
    if (m_isShowOrderInfo || !web)
        return;
    m_isShowOrderInfo = true;
    web->evaluateJavaScript(PageScript);
}

void QVBillPayController::didFailLoadWithError(const std::shared_ptr<web::WebView>&, const fnd::Error& error)
{
    // A load the engine cancelled (another navigation took over) is no failure.
    if (error.code() == net::URLError::Cancelled || m_closing)
        return;
    showFailure(error.localizedDescription());
}

bool QVBillPayController::shouldStartLoadWithRequest(const std::shared_ptr<web::WebView>& web, const net::URLRequest& request,
    web::NavigationType type)
{
    web::NavigationAction action;
    action.request = request;
    action.type = type;
    return shouldStartNavigation(web, action);
}

bool QVBillPayController::shouldStartNavigation(const std::shared_ptr<web::WebView>&, const web::NavigationAction& action)
{
    const auto& url = action.request.URL;
    // This is allowed as it stands, with no scheme or host check.
    if (url == "about:blank")
        return true;
    auto scheme = web::HostFilter::schemeOf(url);
    if (scheme == ResultScheme) {
        // The host is compared with ResultHost in lower case, "onbillpayresult"; returning false
        // below is what keeps every result-scheme address from loading, whether it is accepted or
        // not.
        if (web::HostFilter::hostOf(url) == lower(ResultHost))
            acceptResult(action);
        return false;
    }
    // Any other address must be https on an allowed host, so schemes such as http are refused.
    return scheme == "https" && allowedHosts().allowsHost(web::HostFilter::hostOf(url));
}

void QVBillPayController::acceptResult(const web::NavigationAction& action)
{
    auto web = webView();
    // Until the address has finished loading, m_payPageLoaded is false, so a result sent early is
    // ignored.
    if (m_closing || !m_payHost || !m_payPageLoaded || !web)
        return;
    // Only the payment service's own page, in the main frame over https, reports: the page
    // shown for a link or a script, the address that answered for a server redirect (the view's
    // address has already moved on to the result then; a redirect inside a frame has none).
    auto source = fnd::WebAddress::parse(action.isRedirect ? action.redirectedFrom : web->URL());
    if (!source || source->scheme() != "https" || source->host() != *m_payHost)
        return;
    auto parameters = resultParameters(action.request.URL);
    auto success = parameters.find("success");
    // Only the exact value "true" counts; "TRUE", "1" or a missing key leave the page open.
    if (success == parameters.end() || success->second != "true")
        return;
    close(true);
}

std::map<std::string, std::string> QVBillPayController::resultParameters(const std::string& url)
{
    std::map<std::string, std::string> result;
    // Without "?" there is no query, and the map stays empty.
    auto start = url.find('?');
    if (start == std::string::npos)
        return result;
    auto end = url.find('#', start);
    // The fragment is cut off, so for "x?a=1#f" the query is "a=1".
    auto query = url.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    std::size_t position = 0;
    // The <= bound lets the last pair, which has no "&" after it, be read; moving position past
    // the end on that pair ends the loop. "a=1&b" gives the pairs "a=1" and "b".
    while (position <= query.size()) {
        auto next = query.find('&', position);
        auto pair = query.substr(position, next == std::string::npos ? std::string::npos : next - position);
        position = next == std::string::npos ? query.size() + 1 : next + 1;
        // Empty pairs, from "&&" or a trailing "&", are skipped.
        if (pair.empty())
            continue;
        auto equals = pair.find('=');
        auto key = pair.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) {
            auto second = pair.find('=', equals + 1);
            // Text after a second "=" is dropped, so "a=1=2" gives "1".
            value = pair.substr(equals + 1, second == std::string::npos ? std::string::npos : second - equals - 1);
        }
        // Plus signs become spaces before decoding, so an escaped "%2B" still decodes to "+".
        std::replace(value.begin(), value.end(), '+', ' ');
        auto decoded = fnd::URLEncoding::removingPercentEncoding(value);
        if (!decoded) {
            // Erasing the key also removes any value an earlier pair gave it.
            result.erase(key);
            continue;
        }
        result[key] = *decoded;
    }
    return result;
}
