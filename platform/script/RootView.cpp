/*
 * Hosts one script component: starts its own bridge on the bundle, registers a content view as a
 * UIManager root and, once the bundle has loaded, asks the script to run the component there. The
 * handlers it hands out hold the view weakly. A script error, or a bridge that cannot be made,
 * stops the bridge and shows an error view in the content's place until reload starts over.
 */
#include "platform/script/RootView.h"

#include "platform/dispatch/RunLoop.h"

#include "platform/gfx/Font.h"
#include "platform/script/UIManager.h"

namespace script {

std::shared_ptr<RootView> RootView::create(std::string bundleURL, std::string moduleName, fnd::Value initialProperties,
    fnd::Value launchOptions, const gfx::Rect& frame)
{
    return ui::View::make<RootView>(frame, std::move(bundleURL), std::move(moduleName), std::move(initialProperties), std::move(launchOptions));
}

RootView::RootView(std::string bundleURL, std::string moduleName, fnd::Value initialProperties, fnd::Value launchOptions)
    : m_bundleURL(std::move(bundleURL))
    , m_moduleName(std::move(moduleName))
    , m_initialProperties(std::move(initialProperties))
    , m_launchOptions(std::move(launchOptions))
{
}

RootView::~RootView()
{
    // Unregisters the root and invalidates the bridge before the view goes.
    stopBridge();
}

void RootView::didCreate()
{
    startBridge();
}

void RootView::startBridge()
{
    std::string failure;
    m_bridge = Bridge::create(m_bundleURL, m_launchOptions, &failure);
    if (!m_bridge) {
        // Without the runtime the screen shows its error view (its reload tries again).
        showError(ScriptError { RuntimeMissingMessage, failure, m_bundleURL, 0 });
        return;
    }
    // Created only once a bridge exists; stopBridge removes it again.
    m_contentView = ui::View::create(bounds());
    addSubview(m_contentView);
    std::weak_ptr<RootView> weak = std::static_pointer_cast<RootView>(sharedView());
    m_bridge->setErrorHandler([weak](const ScriptError& error) {
        if (auto self = weak.lock())
            self->showError(error);
    });
    // Reads m_rootTag and the properties when the bundle has loaded, not when the handler is set;
    // a null initialProps is sent as an empty dictionary, and launchOptions only when present.
    m_bridge->setLoadHandler([weak] {
        auto self = weak.lock();
        // A bridge stopped in the meantime gets no runApplication call.
        if (!self || !self->m_bridge)
            return;
        auto parameters = fnd::Value::dictionary({ { "rootTag", self->m_rootTag } });
        parameters.set("initialProps", self->m_initialProperties.isNull() ? fnd::Value::dictionary() : self->m_initialProperties);
        if (!self->m_launchOptions.isNull())
            parameters.set("launchOptions", self->m_launchOptions);
        self->m_bridge->enqueueJSCall("AppRegistry", "runApplication", { self->m_moduleName, parameters });
    });
    m_bridge->start();
    auto uiManager = m_bridge->uiManager();
    m_rootTag = uiManager->registerRootView(m_contentView);
    uiManager->setLayoutHandler([weak](int) {
        auto self = weak.lock();
        if (self && self->m_contentLayoutHandler) {
            // A copy runs, so the handler may replace itself while running.
            auto handler = self->m_contentLayoutHandler;
            handler();
        }
    });
    uiManager->setRootSize(m_rootTag, bounds().size);
}

void RootView::stopBridge()
{
    // Does nothing without a bridge, so the destructor, showError and reload may all call it.
    if (!m_bridge)
        return;
    // The root leaves the UIManager before the bridge is invalidated and dropped.
    if (auto uiManager = m_bridge->uiManager())
        uiManager->unregisterRootView(m_rootTag);
    m_bridge->invalidate();
    m_bridge.reset();
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView.reset();
}

void RootView::sendAppEvent(const std::string& name, fnd::Value body)
{
    // Events are dropped while no valid bridge exists, such as while the error view shows.
    if (m_bridge && m_bridge->isValid())
        m_bridge->sendAppEvent(name, std::move(body));
}

void RootView::showError(const ScriptError& error)
{
    // Every error is kept as lastError, but only the first builds an error view; later ones leave
    // that view as it is.
    m_lastError = error;
    if (m_errorView)
        return;
    // The script's views go; the screen stays usable with the error view.
    stopBridge();
    m_errorView = ui::View::create(bounds());
    m_errorView->setBackgroundColor(gfx::Color::fromHex(0xF5F5F5));
    auto title = ui::Label::create();
    title->setText("页面加载失败");
    title->setFont(gfx::Font::systemFontOfSize(16, gfx::FontWeight::Medium));
    title->setTextColor(gfx::Color::fromHex(0x333333));
    title->setTextAlignment(gfx::TextAlignment::Center);
    // Tags 1 and 2 are how layoutSubviews finds the labels again.
    title->setTag(1);
    m_errorView->addSubview(title);
    auto detail = ui::Label::create();
    detail->setText(error.message);
    detail->setFont(gfx::Font::systemFontOfSize(12));
    detail->setTextColor(gfx::Color::fromHex(0x999999));
    detail->setTextAlignment(gfx::TextAlignment::Center);
    detail->setNumberOfLines(3);
    detail->setTag(2);
    m_errorView->addSubview(detail);
    m_reloadButton = ui::Button::create();
    m_reloadButton->setTitle("重新加载");
    m_reloadButton->setTitleColor(gfx::Color::fromHex(0x333333));
    m_reloadButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
    m_reloadButton->layer()->setBorderWidth(1);
    m_reloadButton->layer()->setBorderColor(gfx::Color::fromHex(0xCCCCCC));
    m_reloadButton->layer()->setCornerRadius(4);
    std::weak_ptr<RootView> weak = std::static_pointer_cast<RootView>(sharedView());
    m_reloadButton->addTarget([weak](ui::Control&) {
        // After the tap has been handled: the button goes with the error view.
        dispatch::RunLoop::main().post([weak] {
            if (auto self = weak.lock())
                self->reload();
        });
    }, ui::ControlEventTouchUpInside);
    m_errorView->addSubview(m_reloadButton);
    addSubview(m_errorView);
    setNeedsLayout();
    layoutIfNeeded();
}

void RootView::reload()
{
    // If starting fails again, showError builds a fresh error view, since the old one was dropped
    // first.
    stopBridge();
    if (m_errorView)
        m_errorView->removeFromSuperview();
    m_errorView.reset();
    m_reloadButton.reset();
    startBridge();
}

void RootView::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto size = bounds().size;
    if (m_contentView) {
        // The UIManager relays out only when the size differs from the one it already has.
        m_contentView->setFrame({ 0, 0, size.width, size.height });
        if (m_bridge && m_bridge->uiManager())
            m_bridge->uiManager()->setRootSize(m_rootTag, size);
    }
    if (m_errorView) {
        m_errorView->setFrame({ 0, 0, size.width, size.height });
        // With bounds 320 by 480, middle is 240: the title sits at y 180, the detail at y 210, and
        // the 120-wide button at x 100, y 270.
        double middle = size.height / 2;
        if (auto title = m_errorView->viewWithTag(1))
            title->setFrame({ 20, middle - 60, size.width - 40, 22 });
        if (auto detail = m_errorView->viewWithTag(2))
            detail->setFrame({ 30, middle - 30, size.width - 60, 48 });
        if (m_reloadButton)
            m_reloadButton->setFrame({ (size.width - 120) / 2, middle + 30, 120, 36 });
    }
}

}
