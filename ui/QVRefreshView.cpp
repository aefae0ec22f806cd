#include "ui/QVRefreshView.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Keyboard.h"

#include <algorithm>

CM_DEFINE_CLASS(QVRefreshView)

QVRefreshView::QVRefreshView(std::weak_ptr<ui::ScrollView> scrollView, double width, RefreshHandler handler)
    : m_scrollView(std::move(scrollView))
    , m_width(width)
    , m_refreshHandler(std::move(handler))
{
}

std::shared_ptr<QVRefreshView> QVRefreshView::refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView)
{
    return refreshViewWithScrollView(scrollView, scrollView ? scrollView->frame().width() : 0, RefreshHandler());
}

std::shared_ptr<QVRefreshView> QVRefreshView::refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
    double initWidth)
{
    return refreshViewWithScrollView(scrollView, initWidth, RefreshHandler());
}

std::shared_ptr<QVRefreshView> QVRefreshView::refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
    RefreshHandler handler)
{
    return refreshViewWithScrollView(scrollView, scrollView ? scrollView->frame().width() : 0, std::move(handler));
}

std::shared_ptr<QVRefreshView> QVRefreshView::refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
    double initWidth, RefreshHandler handler)
{
    return View::make<QVRefreshView>({}, scrollView, initWidth, std::move(handler));
}

void QVRefreshView::didCreate()
{
    View::didCreate();
    setAutoresizesSubviews(true);
    setClipsToBounds(true);

    std::weak_ptr<QVRefreshView> weak = std::static_pointer_cast<QVRefreshView>(sharedView());
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_keyboardWillShow = center.addObserverForName(ui::Keyboard::WillShowNotification, {}, weak, [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) {
            self->m_keyBoardShow = true;
            self->setRealEnable(false);
        }
    });
    m_keyboardDidHide = center.addObserverForName(ui::Keyboard::DidHideNotification, {}, weak, [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) {
            self->m_keyBoardShow = false;
            self->setRealEnable(self->m_enabled);
        }
    });

    m_contentView = ui::View::create({ 0, 0, bounds().width(), DefaultRefreshViewHeight });
    m_contentView->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addSubview(m_contentView);

    if (auto scroll = scrollView())
        scroll->insertSubview(sharedView(), 0);
    layoutChanging();
}

QVRefreshView::~QVRefreshView()
{
    if (m_observations)
        m_observations->dispose();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.removeObserver(m_keyboardWillShow);
    center.removeObserver(m_keyboardDidHide);
}

void QVRefreshView::animateStandardWithAnimations(const std::function<void()>& animations,
    std::function<void(bool finished)> completion)
{
    View::animateWithSpring(0.5, 0, 1.0, 0.4, ui::AnimationOptions::None, animations, std::move(completion));
}

// Observing the scroll view.

void QVRefreshView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (newSuperview)
        addObservers();
    else
        removeObservers();
}

void QVRefreshView::addObservers()
{
    auto scroll = scrollView();
    if (m_observersAdded || !scroll)
        return;
    m_observersAdded = true;
    std::weak_ptr<QVRefreshView> weak = std::static_pointer_cast<QVRefreshView>(sharedView());
    m_observations = rx::CompositeDisposable::create();
    m_observations->add(scroll->contentInsetProperty().priorSignal().subscribeNext([weak](const gfx::EdgeInsets&) {
        if (auto self = weak.lock())
            self->contentInsetDidChange();
    }));
    m_observations->add(scroll->contentInsetProperty().changes().subscribeNext([weak](const auto&) {
        if (auto self = weak.lock())
            self->contentInsetDidChange();
    }));
    m_observations->add(scroll->contentOffsetProperty().changes().subscribeNext([weak](const auto&) {
        if (auto self = weak.lock())
            self->contentOffsetDidChange();
    }));
    m_observations->add(scroll->rx_frame().skip(1).subscribeNext([weak](const gfx::Rect&) {
        if (auto self = weak.lock())
            self->scrollViewFrameDidChange();
    }));
    m_observations->add(scroll->rx_center().skip(1).subscribeNext([weak](const gfx::Point&) {
        if (auto self = weak.lock())
            self->scrollViewFrameDidChange();
    }));
}

void QVRefreshView::removeObservers()
{
    if (!m_observersAdded || m_scrollView.expired())
        return;
    m_observersAdded = false;
    if (auto observations = std::move(m_observations))
        observations->dispose();
}

void QVRefreshView::contentOffsetDidChange()
{
    if (m_ignoreOffset)
        return;
    auto keep = sharedView();
    auto scroll = scrollView();
    if (!scroll)
        return;
    if (m_refreshing || (scroll->isTracking() && scroll->isDragging())) {
        layoutChanging();
        return;
    }
    // The finger is up: a pull let go far enough starts a refresh.
    if (scroll->contentInset().top + scroll->contentOffset().y <= -m_refreshViewHeight) {
        std::weak_ptr<QVRefreshView> weak = std::static_pointer_cast<QVRefreshView>(sharedView());
        animateStandardWithAnimations([weak] {
            if (auto self = weak.lock()) {
                self->beginRefreshingAction(false);
                self->layoutChanging();
            }
        });
        return;
    }
    layoutChanging();
}

void QVRefreshView::contentInsetDidChange()
{
    if (!m_ignoreInset)
        layoutChanging();
}

void QVRefreshView::scrollViewFrameDidChange()
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    double width = scroll->frame().width();
    if (width == m_width)
        return;
    m_width = width;
    auto frame = this->frame();
    setFrame({ frame.minX(), frame.minY(), width, frame.height() });
}

// Geometry.

void QVRefreshView::layoutChanging()
{
    auto scroll = scrollView();
    if (!superview() || !scroll)
        return;
    double insetTop = scroll->contentInset().top;
    double offsetY = scroll->contentOffset().y;
    double pos = m_refreshing ? std::min(insetTop - m_refreshViewHeight + offsetY, -m_refreshViewHeight) : std::min(insetTop + offsetY, 0.0);
    if (pos == frame().minY())
        return;
    setFrame({ 0, pos, m_width, -pos });
    if (m_refreshing) {
        runningAnimation();
        return;
    }
    if (m_imageView && m_imageView->isAnimating())
        m_imageView->stopAnimating();
    if (m_closing)
        backEndAnimation();
    else
        forepartAnimation();
}

void QVRefreshView::growContentView()
{
    auto frame = m_contentView->frame();
    m_contentView->setFrame({ frame.minX(), frame.minY(), frame.width(), std::max(this->frame().height(), m_refreshViewHeight) });
}

double QVRefreshView::visibleRatio(double& visible) const
{
    visible = frame().height() - m_invisibleHeight;
    if (visible <= 0)
        return 0;
    return std::min(visible / (m_refreshViewHeight - m_invisibleHeight), 1.0);
}

void QVRefreshView::setImageX(double x)
{
    if (!m_imageView)
        return;
    auto frame = m_imageView->frame();
    m_imageView->setFrame({ x, frame.minY(), frame.width(), frame.height() });
}

void QVRefreshView::forepartAnimation()
{
    growContentView();
    double visible = 0;
    double r = visibleRatio(visible);
    double imageWidth = m_imageSize.width;
    setImageX(visible > 0 ? r * (m_width + imageWidth) / 2 - imageWidth : -imageWidth);
}

void QVRefreshView::backEndAnimation()
{
    growContentView();
    double visible = 0;
    double r = visibleRatio(visible);
    double imageWidth = m_imageSize.width;
    setImageX(visible > 0 ? (1 - r) * (m_width + imageWidth) / 2 + (m_width - imageWidth) / 2 : m_width);
}

void QVRefreshView::runningAnimation()
{
    forepartAnimation();
    if (m_imageView && !m_imageView->isAnimating())
        m_imageView->startAnimating();
}

// Refreshing.

void QVRefreshView::adjustInsetTop(double delta)
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    m_ignoreInset = true;
    m_ignoreOffset = true;
    auto inset = scroll->contentInset();
    inset.top += delta;
    scroll->setContentInset(inset);
    m_ignoreInset = false;
    m_ignoreOffset = false;
}

// A refresh asked for in code finds the list wherever it rests: before the inset is raised, it
// is brought to its top with the area's height open above it, as a pull leaves it. Left where it
// was, a list scrolled down kept its pinned section headers the raised inset lower, over its
// rows, and what the refresh brings at the top out of view. The list moves at once, not with the
// refresh's spring (which would fly its rows and headers in from where they were); a finger on
// the list keeps it where it is.
void QVRefreshView::showOpenArea()
{
    auto scroll = scrollView();
    if (!scroll || scroll->isTracking() || scroll->isDragging())
        return;
    auto offset = scroll->contentOffset();
    double top = -(scroll->contentInset().top + m_refreshViewHeight);
    if (offset.y == top)
        return;
    m_ignoreOffset = true;
    View::performWithoutAnimation([&] { scroll->setContentOffset({ offset.x, top }); });
    m_ignoreOffset = false;
}

void QVRefreshView::beginRefreshingAction(bool askedInCode)
{
    if (m_refreshing)
        return;
    auto self = std::static_pointer_cast<QVRefreshView>(sharedView());
    m_refreshing = true;
    m_closing = false;
    if (askedInCode)
        showOpenArea();
    adjustInsetTop(m_refreshViewHeight);
    fnd::NotificationCenter::defaultCenter().postNotificationName(BeginRefreshingNotification, fnd::Value(self));
    if (auto handler = m_refreshHandler)
        handler(self);
}

void QVRefreshView::beginRefreshing()
{
    if (m_triggered || m_refreshing)
        return;
    m_triggered = true;
    std::weak_ptr<QVRefreshView> weak = std::static_pointer_cast<QVRefreshView>(sharedView());
    animateStandardWithAnimations([weak] {
        if (auto self = weak.lock()) {
            self->beginRefreshingAction(true);
            self->layoutChanging();
        }
    });
}

void QVRefreshView::endRefreshing()
{
    // A second call inside the delay changes nothing: the inset comes back once.
    if (!m_refreshing || m_endScheduled)
        return;
    m_endScheduled = true;
    std::weak_ptr<QVRefreshView> weak = std::static_pointer_cast<QVRefreshView>(sharedView());
    dispatch::RunLoop::main().postAfter(EndDelay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_endScheduled = false;
        // A reset in the meantime (keyboard, disabling) has given the inset back already.
        if (!self->m_refreshing)
            return;
        animateStandardWithAnimations(
            [weak] {
                if (auto self = weak.lock()) {
                    self->endRefreshingAction();
                    self->layoutChanging();
                }
            },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->endRefreshingCompletion();
            });
    });
}

void QVRefreshView::endRefreshingAction()
{
    adjustInsetTop(-m_refreshViewHeight);
    m_refreshing = false;
    m_closing = true;
}

void QVRefreshView::endRefreshingCompletion()
{
    auto self = std::static_pointer_cast<QVRefreshView>(sharedView());
    m_triggered = false;
    m_closing = false;
    setImageX(-m_imageSize.width);
    fnd::NotificationCenter::defaultCenter().postNotificationName(EndRefreshingNotification, fnd::Value(self));
}

void QVRefreshView::resetDefaultState()
{
    if (m_refreshing)
        adjustInsetTop(-m_refreshViewHeight);
    m_ignoreInset = false;
    m_ignoreOffset = false;
    m_refreshing = false;
    m_closing = false;
    m_triggered = false;
    layoutChanging();
}

// Enabling and configuration.

void QVRefreshView::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!m_keyBoardShow)
        setRealEnable(enabled);
}

void QVRefreshView::setRealEnable(bool enabled)
{
    if (enabled == m_realEnable)
        return;
    auto keep = sharedView();
    m_realEnable = enabled;
    setHidden(!enabled);
    if (enabled) {
        addObservers();
    } else {
        removeObservers();
        resetDefaultState();
    }
}

void QVRefreshView::recomputeInvisibleHeight()
{
    m_invisibleHeight = m_refreshViewHeight - m_bottomMargin - m_imageSize.height;
}

void QVRefreshView::setImageView(std::shared_ptr<ui::ImageView> imageView)
{
    if (imageView == m_imageView)
        return;
    auto keep = sharedView();
    resetDefaultState();
    if (auto old = m_contentView->viewWithTag(ImageViewTag); old && old != m_contentView)
        old->removeFromSuperview();
    m_imageView = std::move(imageView);
    m_imageSize = m_imageView ? m_imageView->frame().size : gfx::Size {};
    double wanted = m_imageSize.height + 2 * m_bottomMargin;
    m_refreshViewHeight = wanted > 64 ? wanted : 66;
    recomputeInvisibleHeight();
    if (!m_imageView)
        return;
    m_imageView->setTag(ImageViewTag);
    m_imageView->setFrame({ 0, m_invisibleHeight, m_imageSize.width, m_imageSize.height });
    m_imageView->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
    m_imageView->removeFromSuperview();
    m_contentView->addSubview(m_imageView);
}

void QVRefreshView::setRefreshViewHeight(double height)
{
    if (height == m_refreshViewHeight)
        return;
    auto keep = sharedView();
    resetDefaultState();
    m_refreshViewHeight = height;
    recomputeInvisibleHeight();
    auto frame = m_contentView->frame();
    m_contentView->setFrame({ frame.minX(), frame.minY(), frame.width(), height });
}

void QVRefreshView::setBottomMargin(double margin)
{
    if (margin == m_bottomMargin)
        return;
    auto keep = sharedView();
    resetDefaultState();
    m_bottomMargin = margin;
    recomputeInvisibleHeight();
    if (m_imageView)
        m_imageView->setFrame({ 0, m_invisibleHeight, m_imageSize.width, m_imageSize.height });
}
