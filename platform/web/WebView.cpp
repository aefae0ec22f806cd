/*
 * Shows a web page driven by an engine on its own thread. The view loads the engine when it is
 * created and makes a page control. It opens the page lazily, after layout in a window or on the
 * first command. Commands are posted to the engine as tasks on that control: loads, navigation,
 * scripts, resizes, touches turned into pointer and axis events, and keys. The engine reports back
 * through apply, decideNavigation, the pageDid methods and showFrame. These update the cached
 * state and forward to the weakly held delegate.
 */
#include "platform/web/WebView.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Touch.h"
#include "platform/web/detail/Engine.h"
#include "platform/web/detail/PageControl.h"

#include <wpe/wpe.h>

#include <sys/utsname.h>

#include <cmath>

namespace web {

namespace {

// Points to pixels for pointer positions: pixels(10.3) is lround(20.6), which is 21.
constexpr double Scale = 2.0;
// A touch that moves less than this (points) is a tap.
constexpr double TapSlop = 8.0;

int pixels(double points)
{
    return int(std::lround(points * Scale));
}

// The page's size goes in whole points.
int wholePoints(double points)
{
    return int(std::lround(points));
}

}

std::string WebView::standardUserAgent()
{
    // When uname fails or leaves a field empty, the agent falls back to "Linux" or "unknown" for
    // that part.
    utsname names {};
    bool known = uname(&names) == 0;
    std::string system = known && names.sysname[0] ? names.sysname : "Linux";
    std::string machine = known && names.machine[0] ? names.machine : "unknown";
    return "Mozilla/5.0 (X11; " + system + " " + machine + ") AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}

std::shared_ptr<WebView> WebView::create(const gfx::Rect& frame)
{
    return View::make<WebView>(frame);
}

WebView::WebView() = default;

// The completion always runs on the main run loop. It gets false when the engine's libraries fail
// to load, and true once warm-up ends. The background-work token rides along until then.
void WebView::prepareEngine(std::function<void(bool ready)> completion)
{
    // Loading the engine's libraries takes a while: a worker does it.
    dispatch::Queue::global().post([completion = std::move(completion), token = dispatch::BackgroundWork::hold()]() mutable {
        auto finish = [completion = std::move(completion), token](bool ready) mutable {
            dispatch::RunLoop::main().post([completion = std::move(completion), token, ready] {
                if (completion)
                    completion(ready);
            });
        };
        auto* engine = detail::Engine::load();
        if (!engine) {
            finish(false);
            return;
        }
        engine->warmUp([finish]() mutable { finish(true); });
    });
}

void WebView::didCreate()
{
    m_sentSize = bounds().size;
    // Without an engine m_page stays null. post then drops every command, while loads and scripts
    // report engineError instead.
    m_engine = detail::Engine::load(&m_engineFailure);
    if (!m_engine)
        return;
    m_page = m_engine->makePage(std::static_pointer_cast<WebView>(sharedView()));
    // The page opens once the view is laid out in a window, or with the first thing asked of it:
    // a page opened at the size the view is made with would paint a frame at that size first,
    // and the web process, busy painting it, would start the first load later.
}

void WebView::openPage()
{
    // Runs at most once. A view without a page never opens.
    if (!m_page || m_opened)
        return;
    m_opened = true;
    // Recorded so that layoutSubviews resizes only when the bounds differ from the size the page
    // opened at.
    m_sentSize = bounds().size;
    // Sizes go rounded to whole points, so 320.4 by 480.6 opens the page at 320 by 481. The
    // background colour is read here; later changes go through setBackground.
    m_engine->post([page = m_page, width = wholePoints(m_sentSize.width), height = wholePoints(m_sentSize.height), agent = standardUserAgent(),
                       background = m_pageBackground] { page->open(width, height, agent, background); });
}

WebView::~WebView()
{
    if (!m_page)
        return;
    // The page closes and goes away on the web thread.
    m_engine->post([page = std::move(m_page)]() mutable {
        page->close();
        page.reset();
    });
}

void WebView::post(std::function<void(detail::PageControl&)> task)
{
    if (!m_page)
        return;
    // Opens the page first, so no command reaches a page that has not been opened.
    openPage();
    m_engine->post([page = m_page, task = std::move(task)] { task(*page); });
}

fnd::Error WebView::engineError() const
{
    // Error code 1 in EngineErrorDomain, carrying the engine's load failure as m_engineFailure.
    return fnd::Error::make(EngineErrorDomain, 1, std::string("无法加载网页组件"), m_engineFailure);
}

void WebView::postLoad(std::function<void(detail::PageControl&)> task)
{
    if (m_page) {
        post(std::move(task));
        return;
    }
    // Unlike post, a missing page is reported: pageDidFail runs on a later turn of the main loop.
    // The weak pointer makes it do nothing if the view is gone by then.
    dispatch::RunLoop::main().post([weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(sharedView())), error = engineError()] {
        if (auto self = weak.lock())
            self->pageDidFail(error);
    });
}

void WebView::loadRequest(const net::URLRequest& request)
{
    postLoad([request, token = dispatch::BackgroundWork::hold()](detail::PageControl& page) { page.load(request, token); });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    postLoad([html, baseURL, token = dispatch::BackgroundWork::hold()](detail::PageControl& page) { page.loadHTML(html, baseURL, token); });
}

void WebView::reload()
{
    postLoad([token = dispatch::BackgroundWork::hold()](detail::PageControl& page) { page.reload(token); });
}

void WebView::stopLoading()
{
    // Goes through post, so without a page nothing happens and no failure is reported.
    post([](detail::PageControl& page) { page.stop(); });
}

void WebView::goBack()
{
    post([token = dispatch::BackgroundWork::hold()](detail::PageControl& page) { page.goBack(token); });
}

void WebView::goForward()
{
    post([token = dispatch::BackgroundWork::hold()](detail::PageControl& page) { page.goForward(token); });
}

void WebView::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion)
{
    if (!m_page) {
        // Without a page the completion still runs, later on the main loop, with an empty result
        // and engineError.
        if (completion)
            dispatch::RunLoop::main().post([completion = std::move(completion), error = engineError()] { completion({}, error); });
        return;
    }
    post([script, completion = std::move(completion), token = dispatch::BackgroundWork::hold()](detail::PageControl& page) {
        page.evaluate(script, completion, token);
    });
}

void WebView::setScalesPageToFit(bool scales)
{
    if (scales == m_scalesPageToFit)
        return;
    m_scalesPageToFit = scales;
    // Nothing the page must be open for.
    if (m_page)
        m_engine->post([page = m_page, scales] { page->setScalesPageToFit(scales); });
}

void WebView::setPageBackgroundColor(const gfx::Color& color)
{
    if (color == m_pageBackground)
        return;
    m_pageBackground = color;
    // A page not yet open gets it when it opens.
    if (m_opened)
        post([color](detail::PageControl& page) { page.setBackground(color); });
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    // Before the page opens, layout only schedules openPage, once thanks to m_openScheduled, and
    // only when there is a page and a window.
    if (!m_opened) {
        // At the end of this turn of the loop, so that the layout has settled.
        if (m_page && window() && !m_openScheduled) {
            m_openScheduled = true;
            dispatch::RunLoop::main().post([weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(sharedView()))] {
                if (auto self = weak.lock())
                    self->openPage();
            });
        }
        return;
    }
    auto size = bounds().size;
    // Compared in unrounded points. Going from 320 by 480 to 320 by 500 posts resize(320, 500).
    if (size == m_sentSize)
        return;
    m_sentSize = size;
    post([width = wholePoints(size.width), height = wholePoints(size.height)](detail::PageControl& page) { page.resize(width, height); });
}

void WebView::didMoveToWindow()
{
    View::didMoveToWindow();
    // Moving into a window needs a layout pass, and that pass is what schedules the page to open.
    setNeedsLayout();
}

void WebView::apply(const detail::PageState& state)
{
    m_URL = state.URL;
    m_title = state.title;
    m_canGoBack = state.canGoBack;
    m_canGoForward = state.canGoForward;
    m_loading = state.loading;
    // The delegate hears about progress only when the value changes. The other fields are copied
    // every time.
    if (state.progress != m_progress.get()) {
        auto self = std::static_pointer_cast<WebView>(sharedView());
        m_progress = state.progress;
        if (auto delegate = m_delegate.lock())
            delegate->didChangeProgress(self, state.progress);
    }
}

bool WebView::decideNavigation(const NavigationAction& action)
{
    auto self = std::static_pointer_cast<WebView>(sharedView());
    auto delegate = m_delegate.lock();
    const auto& request = action.request;
    if (m_hostFilter && request.URL != "about:blank" && !m_hostFilter->allowsURL(request.URL)) {
        if (delegate)
            delegate->didRefuseLoadWithRequest(self, request);
        return false;
    }
    // No delegate means every navigation the filter lets through goes ahead.
    return !delegate || delegate->shouldStartNavigation(self, action);
}

void WebView::pageDidStart()
{
    auto self = std::static_pointer_cast<WebView>(sharedView());
    m_loading = true;
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(self);
}

void WebView::pageDidFinish()
{
    auto self = std::static_pointer_cast<WebView>(sharedView());
    m_loading = false;
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFinishLoad(self);
}

void WebView::pageDidFail(const fnd::Error& error)
{
    auto self = std::static_pointer_cast<WebView>(sharedView());
    m_loading = false;
    if (auto delegate = m_delegate.lock())
        delegate->didFailLoadWithError(self, error);
}

void WebView::showFrame(std::shared_ptr<gfx::Image> image)
{
    // Counts every frame the page hands over; the frame becomes the layer's contents.
    ++m_frameCount;
    layer()->setContents(std::move(image));
}

void WebView::touchesBegan(const ui::TouchSet& touches, const ui::Event&)
{
    if (touches.empty())
        return;
    auto point = touches.front()->locationInView(sharedView());
    // Start and last point begin equal. touchesMoved measures the tap slop from the start point
    // and scroll steps from the last one.
    m_touchStart = point;
    m_touchLast = point;
    m_panning = false;
    // Taking first responder lets later insertText, deleteBackward and keyPressed calls reach this
    // view.
    becomeFirstResponder();
    post([x = pixels(point.x), y = pixels(point.y)](detail::PageControl& page) { page.pointer(true, x, y, false); });
}

void WebView::touchesMoved(const ui::TouchSet& touches, const ui::Event&)
{
    if (touches.empty() || !m_touchStart)
        return;
    auto point = touches.front()->locationInView(sharedView());
    // Start (100, 100), then a move to (100, 105): 5 points, under TapSlop, so it is ignored. A
    // move to (100, 110) is 10 points, so panning begins with dy = 100 − 110 = −10, measured from
    // the last point, which is still the start.
    if (!m_panning && std::hypot(point.x - m_touchStart->x, point.y - m_touchStart->y) < TapSlop)
        return;
    m_panning = true;
    // Dragging the content up shows what lies further down.
    double dx = m_touchLast.x - point.x;
    double dy = m_touchLast.y - point.y;
    m_touchLast = point;
    scrollWheel(dx, dy);
}

void WebView::touchesEnded(const ui::TouchSet& touches, const ui::Event&)
{
    if (touches.empty() || !m_touchStart)
        return;
    auto point = touches.front()->locationInView(sharedView());
    // A touch that never became a pan goes to the page as these three pointer calls at the end
    // point. A pan sends nothing on release.
    if (!m_panning) {
        post([x = pixels(point.x), y = pixels(point.y)](detail::PageControl& page) {
            page.pointer(true, x, y, false);
            page.pointer(false, x, y, true);
            page.pointer(false, x, y, false);
        });
    }
    m_touchStart.reset();
    m_panning = false;
}

void WebView::touchesCancelled(const ui::TouchSet&, const ui::Event&)
{
    // Only forgets the touch; the page is sent nothing.
    m_touchStart.reset();
    m_panning = false;
}

bool WebView::scrollWheel(double dx, double dy)
{
    // During a touch the scroll is aimed at the last touch point, otherwise at the centre. Bounds
    // of 320 by 480 aim at (160, 240) points, sent as (320, 480) pixels. The deltas are sent
    // negated.
    auto at = m_touchStart ? m_touchLast : gfx::Point { bounds().width() / 2, bounds().height() / 2 };
    post([x = pixels(at.x), y = pixels(at.y), dx, dy](detail::PageControl& page) { page.axis(x, y, -dx, -dy); });
    return true;
}

void WebView::insertText(const std::string& text)
{
    // Only a text that is exactly one newline becomes the Return key. Any other text, even one
    // holding newlines, goes as text.
    if (text == "\n") {
        post([](detail::PageControl& page) { page.key(WPE_KEY_Return); });
        return;
    }
    post([text](detail::PageControl& page) { page.text(text); });
}

void WebView::deleteBackward()
{
    post([](detail::PageControl& page) { page.key(WPE_KEY_BackSpace); });
}

bool WebView::keyPressed(const ui::KeyPress& press)
{
    std::uint32_t symbol = 0;
    switch (press.key) {
    case ui::KeyPress::Key::Return:
        symbol = WPE_KEY_Return;
        break;
    case ui::KeyPress::Key::Tab:
        symbol = WPE_KEY_Tab;
        break;
    case ui::KeyPress::Key::Escape:
        symbol = WPE_KEY_Escape;
        break;
    case ui::KeyPress::Key::Backspace:
        symbol = WPE_KEY_BackSpace;
        break;
    case ui::KeyPress::Key::Delete:
        symbol = WPE_KEY_Delete;
        break;
    case ui::KeyPress::Key::Left:
        symbol = WPE_KEY_Left;
        break;
    case ui::KeyPress::Key::Right:
        symbol = WPE_KEY_Right;
        break;
    case ui::KeyPress::Key::Up:
        symbol = WPE_KEY_Up;
        break;
    case ui::KeyPress::Key::Down:
        symbol = WPE_KEY_Down;
        break;
    case ui::KeyPress::Key::Home:
        symbol = WPE_KEY_Home;
        break;
    case ui::KeyPress::Key::End:
        symbol = WPE_KEY_End;
        break;
    case ui::KeyPress::Key::PageUp:
        symbol = WPE_KEY_Page_Up;
        break;
    case ui::KeyPress::Key::PageDown:
        symbol = WPE_KEY_Page_Down;
        break;
    case ui::KeyPress::Key::Other:
        // Keys with no engine symbol return false, leaving them to whoever else handles the press.
        // Every mapped key is posted and returns true.
        return false;
    }
    post([symbol](detail::PageControl& page) { page.key(symbol); });
    return true;
}

}
