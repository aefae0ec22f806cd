/*
 * Puts a spinner footer under a scroll view's content and runs a refresh command when the user
 * pulls past the end and lets go. Content-size changes keep the view just below the content, and
 * offset changes move m_status from idle to released to loading. beginRefreshing widens the bottom
 * inset by Height and executes the command. endRefreshing undoes the inset and returns to idle, so
 * it must be called when the load ends before another pull can start.
 */
#include "ui/QVRefreshBottomView.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"

CM_DEFINE_CLASS(QVRefreshBottomView)

namespace {

ui::ActivityIndicatorView::Style indicatorStyle(std::int64_t style)
{
    switch (style) {
    case 0:
        return ui::ActivityIndicatorView::Style::WhiteLarge;
    case 2:
        return ui::ActivityIndicatorView::Style::Gray;
    default:
        return ui::ActivityIndicatorView::Style::White;
    }
}

}

std::shared_ptr<QVRefreshBottomView> QVRefreshBottomView::refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView)
{
    return View::make<QVRefreshBottomView>({}, scrollView);
}

void QVRefreshBottomView::didCreate()
{
    View::didCreate();
    m_indicatorView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    // Centred at its own size wherever the view goes.
    m_indicatorView->sizeToFit();
    m_indicatorView->setCenter(bounds().center());
    m_indicatorView->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin
        | ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    addSubview(m_indicatorView);

    auto scroll = scrollView();
    if (!scroll)
        return;
    // Observers hold this view weakly; inserting at index 0 places it behind the scroll view's
    // other subviews.
    std::weak_ptr<QVRefreshBottomView> weak = std::static_pointer_cast<QVRefreshBottomView>(sharedView());
    m_observations = rx::CompositeDisposable::create();
    m_observations->add(scroll->rx_contentSize().subscribeNext([weak](const gfx::Size&) {
        if (auto self = weak.lock())
            self->contentSizeDidChange();
    }));
    m_observations->add(scroll->contentOffsetProperty().changes().subscribeNext([weak](const auto&) {
        if (auto self = weak.lock())
            self->contentOffsetDidChange();
    }));
    scroll->insertSubview(sharedView(), 0);
}

QVRefreshBottomView::~QVRefreshBottomView()
{
    if (m_observations)
        m_observations->dispose();
}

void QVRefreshBottomView::setActivityIndicatorViewStyle(std::int64_t style)
{
    m_activityIndicatorViewStyle = style;
    // The centre is saved and restored so a size change from the new style leaves the indicator
    // where it was.
    auto center = m_indicatorView->center();
    m_indicatorView->setActivityIndicatorViewStyle(indicatorStyle(style));
    m_indicatorView->setCenter(center);
}

void QVRefreshBottomView::contentSizeDidChange()
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    auto size = scroll->contentSize();
    setFrame({ 0, size.height, size.width, Height });
}

void QVRefreshBottomView::contentOffsetDidChange()
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    // keep holds a strong reference to this view for the rest of the call.
    auto keep = sharedView();
    double frameHeight = scroll->frame().height();
    double y = scroll->contentOffset().y;
    double contentHeight = scroll->contentSize().height;
    bool fingerUp = scroll->panGestureRecognizer()->state() == ui::GestureRecognizerState::Possible;
    // Example: frame 600, content 2000, offset 1500 is 100 past the end; that arms a refresh only
    // if 100 exceeds Threshold and no pan is under way.
    if (y > 0 && y + frameHeight > contentHeight + Threshold && m_refreshCommand && m_status == StatusIdle && fingerUp)
        m_status = StatusReleased;
    double pastEnd = y + frameHeight - contentHeight;
    // Loading starts when the overshoot falls back between Height and Threshold, as the content
    // settles toward its end.
    if (pastEnd > Height && pastEnd < Threshold && m_status == StatusReleased) {
        m_status = StatusLoading;
        beginRefreshing();
    }
}

void QVRefreshBottomView::adjustBottomInset(double delta)
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    auto inset = scroll->contentInset();
    inset.bottom += delta;
    scroll->setContentInset(inset);
}

void QVRefreshBottomView::beginRefreshing()
{
    // The m_refreshing guards pair each +Height with one -Height, so the inset always returns to
    // its starting value.
    if (m_refreshing)
        return;
    auto keep = sharedView();
    m_refreshing = true;
    m_indicatorView->startAnimating();
    m_indicatorView->setHidden(false);
    adjustBottomInset(Height);
    if (auto command = m_refreshCommand)
        command->execute(m_userInfo);
}

void QVRefreshBottomView::endRefreshing()
{
    if (!m_refreshing)
        return;
    m_status = StatusIdle;
    m_refreshing = false;
    m_indicatorView->stopAnimating();
    m_indicatorView->setHidden(true);
    adjustBottomInset(-Height);
}
