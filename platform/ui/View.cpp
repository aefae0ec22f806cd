/*
 * Keeps a tree of views, each backed by its own layer, which holds the geometry, and mirrors the
 * subview order into that layer's sublayers. Geometry changes come back from the layer through
 * layerGeometryDidChange, which updates the observable frame and center, autoresizes subviews and
 * asks for layout. Moving a view calls willMoveToSuperview and willMoveToWindow before the tree
 * changes and the did hooks after it. The layout pass then runs each flagged view's controller and
 * layout code from the top down, beside hit testing, point conversion through the root layer, the
 * responder chain and animation transactions.
 */
#include "platform/ui/View.h"

#include "platform/ui/ViewController.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Check.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/AnimationTransaction.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<View> View::create(const gfx::Rect& frame) { return make<View>(frame); }

View::View() : m_layer(Layer::create())
{
    m_layer->m_view = this;
}

View::~View()
{
    // The layer keeps a raw pointer to its view; clearing it matters when the layer outlives the
    // view, and subviews kept alive elsewhere lose their superview link here too.
    m_layer->m_view = nullptr;
    for (auto& sub : m_subviews)
        sub->m_superview.reset();
}

void View::setFrame(const gfx::Rect& f)
{
    CM_CHECK_MAIN_THREAD();
    // standardized turns a negative width or height positive by moving the origin; the bounds keep
    // their origin and take only the size, while the layer's position becomes the frame's center.
    gfx::Rect r = f.standardized();
    gfx::Rect b = bounds();
    b.size = r.size;
    // Observers and subviews see one change, not the size and the position apart.
    LayerState before = m_layer->model();
    // While the batch count is above zero, layerGeometryDidChange returns at once; the single call
    // below compares against the state saved before both setters ran.
    ++m_geometryBatch;
    m_layer->setBounds(b);
    m_layer->setPosition(r.center());
    --m_geometryBatch;
    if (m_layer->model() != before)
        layerGeometryDidChange(before);
}

void View::setBounds(const gfx::Rect& b)
{
    CM_CHECK_MAIN_THREAD();
    m_layer->setBounds(b);
}

void View::setCenter(gfx::Point c)
{
    CM_CHECK_MAIN_THREAD();
    m_layer->setPosition(c);
}

void View::setTransform(const gfx::AffineTransform& t) { m_layer->setTransform(t); }
void View::setAlpha(double a) { m_layer->setOpacity(a); }
void View::setHidden(bool h) { m_layer->setHidden(h); }
void View::setBackgroundColor(const gfx::Color& c) { m_layer->setBackgroundColor(c); }

void View::layerGeometryDidChange(const LayerState& before)
{
    // Skipped during setFrame's batch, which makes its own single call afterwards.
    if (m_geometryBatch > 0)
        return;
    // Holds a strong reference so observers or autoresizing that drop the view from the tree
    // cannot destroy it during the call.
    auto keep = weak_from_this().lock();
    gfx::Rect newFrame = frame();
    if (newFrame != before.frame())
        m_frameProperty.set(newFrame);
    if (center() != before.position)
        m_centerProperty.set(center());
    gfx::Size oldSize = before.bounds.size, newSize = bounds().size;
    if (oldSize != newSize) {
        if (m_autoresizesSubviews) {
            // The loop runs over a copy so a subview change that edits this view's subview list
            // leaves the iteration valid.
            auto subs = m_subviews;
            for (auto& sub : subs)
                sub->autoresize(oldSize, newSize);
        }
        setNeedsLayout();
    } else if (newFrame.minY() != before.frame().minY() && controllerResponder()) {
        // A controller's view that moves up or down may come under (or out from under) bars:
        // its controller asks again on the next layout pass.
        setNeedsLayout();
    }
}

void View::layerHiddenDidChange() { m_hiddenProperty.set(isHidden()); }

namespace {

// Shares the change of one dimension among the flexible parts (margin, size, margin) in
// proportion to their lengths, or evenly when they are all zero.
void resizeAxis(double& origin, double& length, double oldSuper, double newSuper, bool flexLead, bool flexSize, bool flexTrail)
{
    // Example: the superview grows from 100 to 200 wide, and a child at x 10, width 50 (trailing
    // margin 40) has a flexible left margin and width; total is 60, so the origin gains 100*10/60
    // ≈ 16.7 and the width 100*50/60 ≈ 83.3, and the trailing margin stays 40.
    double delta = newSuper - oldSuper;
    if (delta == 0 || !(flexLead || flexSize || flexTrail))
        return;
    // The trailing margin only takes part in the shares; it changes by whatever the leading margin
    // and the size do not take.
    double lead = origin, trail = oldSuper - origin - length;
    double total = (flexLead ? lead : 0) + (flexSize ? length : 0) + (flexTrail ? trail : 0);
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    // When every flexible part has zero length, each takes delta / count, for example 15 each when
    // 30 is shared by the lead and the size.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    double leadChange = flexLead ? share(lead) : 0;
    double sizeChange = flexSize ? share(length) : 0;
    origin += leadChange;
    // A shrinking superview can push the size below zero; it is held at 0 while the origin still
    // moves.
    length = std::max(0.0, length + sizeChange);
}

}

void View::autoresize(gfx::Size oldSuper, gfx::Size newSuper)
{
    // Works on the frame in the superview's space, one axis at a time, and applies both axes
    // through a single setFrame.
    unsigned m = m_autoresizingMask;
    if (m == AutoresizingNone)
        return;
    gfx::Rect f = frame();
    double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    resizeAxis(x, w, oldSuper.width, newSuper.width, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
        m & AutoresizingFlexibleRightMargin);
    resizeAxis(y, h, oldSuper.height, newSuper.height, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
        m & AutoresizingFlexibleBottomMargin);
    setFrame({ x, y, w, h });
}

gfx::Color View::tintColor() const
{
    // Walks up through superviews until one has its own tint; if none has one, the fixed default
    // below is returned.
    for (const View* v = this; v; v = v->m_superview.lock().get())
        if (v->m_tintColor)
            return *v->m_tintColor;
    return { 0, 122.0 / 255.0, 1, 1 };
}

void View::setTintColor(std::optional<gfx::Color> color)
{
    // Equal values return early, so subviews are not notified when nothing changed.
    if (m_tintColor == color)
        return;
    m_tintColor = color;
    notifyTintChanged();
}

void View::notifyTintChanged()
{
    // Recurses only into subviews with no tint of their own, since those with one see no change;
    // the loop runs over a copy so a tintColorDidChange that edits the list leaves it valid.
    auto keep = weak_from_this().lock();
    tintColorDidChange();
    auto subs = m_subviews;
    for (auto& sub : subs)
        if (!sub->m_tintColor)
            sub->notifyTintChanged();
}

void View::tintColorDidChange() { setNeedsDisplay(); }

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Depth-first, this view before its subviews and earlier subviews before later ones, so the
    // first match in that order wins.
    if (m_tag == tag)
        return sharedView();
    for (auto& sub : m_subviews)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

// The tree.

std::shared_ptr<Window> View::window() const
{
    // The window is the top of the tree only when that top is a Window; a tree not attached to one
    // gives null.
    const View* top = this;
    for (auto s = top->superview(); s; s = s->superview())
        top = s.get();
    auto* w = dynamic_cast<const Window*>(top);
    return w ? std::static_pointer_cast<Window>(const_cast<Window*>(w)->sharedView()) : nullptr;
}

bool View::isDescendantOfView(const View* ancestor) const
{
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview.lock().get())
        if (v == ancestor)
            return true;
    return false;
}

std::size_t View::layerIndexForSubviewIndex(std::size_t index) const
{
    // The sublayer list also holds free-standing layers: a subview goes just below the layer
    // of the subview now at `index`, or above every sublayer when it goes last.
    auto& sublayers = m_layer->sublayers();
    if (index >= m_subviews.size())
        return sublayers.size();
    // Finds where the subview now at `index` sits among the sublayers; free-standing layers can
    // sit between subview layers, so the two indices can differ.
    auto it = std::find(sublayers.begin(), sublayers.end(), m_subviews[index]->m_layer);
    return static_cast<std::size_t>(it - sublayers.begin());
}

void View::notifyWillMoveToWindow(const std::shared_ptr<Window>& w)
{
    willMoveToWindow(w);
    auto subs = m_subviews;
    for (auto& sub : subs)
        sub->notifyWillMoveToWindow(w);
}

void View::notifyDidMoveToWindow()
{
    didMoveToWindow();
    auto subs = m_subviews;
    for (auto& sub : subs)
        sub->notifyDidMoveToWindow();
}

void View::moveInto(const std::shared_ptr<View>& superview, std::size_t index)
{
    auto self = sharedView();
    auto oldSuper = this->superview();
    // With the same superview only the order changes, so no superview, window or tint hooks run.
    if (oldSuper == superview) {
        // Reordering only.
        auto& list = superview->m_subviews;
        auto it = std::find(list.begin(), list.end(), self);
        std::size_t old = static_cast<std::size_t>(it - list.begin());
        list.erase(it);
        // Removing the view first shifts later positions down by one: with [A, B, C], moving A to
        // index 3 gives old 0 and index 2, so A lands after C.
        if (old < index)
            --index;
        index = std::min(index, list.size());
        // Computed after the erase and before the insert, so it names the layer of the subview
        // that will follow this one.
        std::size_t layerIndex = superview->layerIndexForSubviewIndex(index);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), self);
        superview->m_layer->insertSublayer(m_layer, layerIndex);
        return;
    }
    auto oldWindow = window();
    auto newWindow = superview->window();
    // Window hooks run only when the window actually differs, not for a move between two views of
    // the same window.
    bool windowChanges = oldWindow != newWindow;
    willMoveToSuperview(superview);
    if (windowChanges)
        notifyWillMoveToWindow(newWindow);
    // detach runs after the will hooks, so those hooks still see the old superview and window.
    if (oldSuper)
        detach();
    auto& list = superview->m_subviews;
    index = std::min(index, list.size());
    std::size_t layerIndex = superview->layerIndexForSubviewIndex(index);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), self);
    m_superview = superview;
    superview->m_layer->insertSublayer(m_layer, layerIndex);
    didMoveToSuperview();
    if (windowChanges)
        notifyDidMoveToWindow();
    // A view without its own tint inherits from its new ancestors, whose tint may differ from the
    // old ones.
    if (!m_tintColor)
        notifyTintChanged();
    superview->didAddSubview(self);
    // Both the moved view and its new superview are flagged; doing so after the insert lets
    // setNeedsLayout find the window and schedule a pass.
    setNeedsLayout();
    superview->setNeedsLayout();
}

void View::detach()
{
    auto super = superview();
    if (!super)
        return;
    auto self = sharedView();
    super->willRemoveSubview(self);
    // A first responder inside the removed subtree is cleared directly, without asking it to
    // resign, so removal cannot be refused.
    if (auto w = window()) {
        auto responder = w->firstResponder();
        auto* view = dynamic_cast<View*>(responder.get());
        if (view && view->isDescendantOfView(this))
            w->setFirstResponderDirect(nullptr);
    }
    auto& list = super->m_subviews;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    m_superview.reset();
    // The superlayer loses the layer too, keeping the sublayers in step with the subview list.
    m_layer->removeFromSuperlayer();
    super->setNeedsLayout();
}

void View::addSubview(std::shared_ptr<View> view)
{
    CM_CHECK_MAIN_THREAD();
    // Null, the view itself or one of this view's ancestors is refused; adding an ancestor would
    // make a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    view->moveInto(sharedView(), m_subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    CM_CHECK_MAIN_THREAD();
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    view->moveInto(sharedView(), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling)
{
    CM_CHECK_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // A sibling that is not a subview of this view makes the new view go last, in front of all
    // others.
    if (it == m_subviews.end())
        return addSubview(std::move(view));
    insertSubview(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling)
{
    CM_CHECK_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end())
        return addSubview(std::move(view));
    // Above means one past the sibling's position; moveInto corrects the index when the view is
    // already a subview here.
    insertSubview(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()) + 1);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    CM_CHECK_MAIN_THREAD();
    // Only an existing subview moves; moveInto's reordering path puts it last, which is frontmost
    // in drawing and hit testing.
    if (view && view->superview().get() == this)
        view->moveInto(sharedView(), m_subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    CM_CHECK_MAIN_THREAD();
    if (!view || view->superview().get() != this)
        return;
    // Edits the list and sublayers directly, so no move hooks run and no layout is requested.
    auto& list = m_subviews;
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
    list.insert(list.begin(), view);
    m_layer->insertSublayer(view->m_layer, 0);
}

void View::removeFromSuperview()
{
    CM_CHECK_MAIN_THREAD();
    auto super = superview();
    if (!super)
        return;
    auto self = sharedView();
    auto oldWindow = window();
    // Same order as moveInto: will hooks, then detach, then did hooks, with window hooks only if
    // the view was in a window.
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWillMoveToWindow(nullptr);
    detach();
    didMoveToSuperview();
    if (oldWindow)
        notifyDidMoveToWindow();
    // Without a superview the inherited tint falls back to the default, so a view with no tint of
    // its own is told.
    if (!m_tintColor)
        notifyTintChanged();
}

void View::willMoveToSuperview(const std::shared_ptr<View>&) { }
void View::didMoveToSuperview() { }
void View::willMoveToWindow(const std::shared_ptr<Window>&) { }
void View::didMoveToWindow() { }
void View::didAddSubview(const std::shared_ptr<View>&) { }
void View::willRemoveSubview(const std::shared_ptr<View>&) { }

// Layout.

void View::setNeedsLayout()
{
    // Also flags the layer for redisplay. A view outside any window keeps only the flag; moveInto
    // flags it again once inserted, which schedules the pass.
    m_layer->setNeedsDisplay();
    m_needsLayout = true;
    if (auto w = window())
        w->scheduleLayoutPass();
}

void View::layoutIfNeeded()
{
    // Kept alive because controller callbacks and layoutSubviews may remove it from the tree.
    auto keep = weak_from_this().lock();
    if (m_needsLayout) {
        // A controller's root view lets its controller learn what the bars cover (its layout
        // guides follow) and place what it manages first (a navigation or tab controller its
        // shown child, after the container's size changed).
        auto controller = std::dynamic_pointer_cast<ViewController>(controllerResponder());
        bool ownView = controller && controller->isViewLoaded() && controller->view().get() == this;
        if (ownView)
            controller->updateCoveredInsets();
        // Cleared before the callbacks, so a setNeedsLayout made during them flags the view again
        // for a later pass instead of being lost.
        m_needsLayout = false;
        if (controller)
            controller->viewWillLayoutSubviews();
        // Constraints place the subviews before layoutSubviews, reached through
        // layoutSublayersOfLayer, so an override sees the constrained frames.
        applyConstraintsToSubviews();
        layoutSublayersOfLayer(*m_layer);
        if (ownView)
            controller->adjustScrollViewInsets();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // Subviews are visited even when this view was not flagged, so a flag deep in the tree is
    // reached from the top.
    auto subs = m_subviews;
    for (auto& sub : subs)
        sub->layoutIfNeeded();
}

void View::layoutSubviews() { }
void View::layoutSublayersOfLayer(Layer&) { layoutSubviews(); }
gfx::Size View::sizeThatFits(gfx::Size) const { return bounds().size; }

void View::sizeToFit()
{
    gfx::Rect f = frame();
    // The current size is the proposal; the base sizeThatFits returns it unchanged, so sizeToFit
    // changes nothing unless overridden.
    gfx::Size s = sizeThatFits(bounds().size);
    setBounds({ bounds().origin, s });
    // Keep the top-left corner where it was.
    setCenter({ f.x() + s.width / 2, f.y() + s.height / 2 });
}

gfx::Size View::intrinsicContentSize() const { return { NoIntrinsicMetric, NoIntrinsicMetric }; }

void View::drawRect(gfx::Painter&, const gfx::Rect&) { }
void View::setNeedsDisplay() { m_layer->setNeedsDisplay(); }

// Hit testing and conversions.

std::shared_ptr<View> View::hitTest(gfx::Point p, const Event* event)
{
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01), and ones whose layer
    // blocks interaction, hide their whole subtree from hits.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01 || m_layer->blocksInteraction())
        return nullptr;
    // A point outside this view's bounds never reaches the subviews, so parts of them outside this
    // view cannot be hit.
    if (!pointInside(p, event))
        return nullptr;
    auto subs = m_subviews;
    // Back to front over a copy: the last subview is drawn on top, so it gets the first chance.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // The inverse of the subview layer's transform to its superlayer brings the point into
        // that subview's bounds space.
        gfx::Point q = (*it)->m_layer->model().toSuperlayer().inverted().apply(p);
        if (auto hit = (*it)->hitTest(q, event))
            return hit;
    }
    return sharedView();
}

bool View::pointInside(gfx::Point p, const Event*) const { return bounds().contains(p); }

namespace {

// From a view's bounds space to the space of the top of its tree (the window's bounds).
gfx::AffineTransform toTop(const View& v) { return v.layer()->transformToRoot(); }

}

gfx::Point View::convertPointToView(gfx::Point p, const std::shared_ptr<const View>& to) const
{
    // Both conversions pass through the root layer's space; a null view stands for that top space.
    gfx::Point top = toTop(*this).apply(p);
    return to ? toTop(*to).inverted().apply(top) : top;
}

gfx::Point View::convertPointFromView(gfx::Point p, const std::shared_ptr<const View>& from) const
{
    gfx::Point top = from ? toTop(*from).apply(p) : p;
    return toTop(*this).inverted().apply(top);
}

gfx::Rect View::convertRectToView(const gfx::Rect& r, const std::shared_ptr<const View>& to) const
{
    gfx::AffineTransform t = toTop(*this);
    if (to)
        t = t.concat(toTop(*to).inverted());
    // The rect is standardized first so a negative size does not reach the transform.
    return t.apply(r.standardized());
}

gfx::Rect View::convertRectFromView(const gfx::Rect& r, const std::shared_ptr<const View>& from) const
{
    gfx::AffineTransform t = from ? toTop(*from) : gfx::AffineTransform();
    t = t.concat(toTop(*this).inverted());
    return t.apply(r.standardized());
}

// Responders.

std::shared_ptr<Responder> View::nextResponder() const
{
    // A controller attached to the view comes before the superview in the chain.
    if (auto controller = m_controller.lock())
        return controller;
    return superview();
}

bool View::becomeFirstResponder()
{
    auto w = window();
    // Fails outside a window or when the view refuses; asking again while already first responder
    // succeeds without resigning anything.
    if (!w || !canBecomeFirstResponder())
        return false;
    auto current = w->firstResponder();
    if (current.get() == this)
        return true;
    // The current responder may refuse to resign, and then focus stays where it was.
    if (current && !current->resignFirstResponder())
        return false;
    w->setFirstResponderDirect(sharedView());
    return true;
}

bool View::resignFirstResponder()
{
    if (!canResignFirstResponder())
        return false;
    // Clears the window's first responder only when it is this view, but returns true either way
    // once resigning is allowed.
    if (auto w = window(); w && w->firstResponder().get() == this)
        w->setFirstResponderDirect(nullptr);
    return true;
}

bool View::isFirstResponder() const
{
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force)
{
    auto w = window();
    // Returns true when nothing in this view's subtree holds focus, including when there is no
    // window.
    if (!w)
        return true;
    auto responder = w->firstResponder();
    auto* view = dynamic_cast<View*>(responder.get());
    if (!view || !view->isDescendantOfView(this))
        return true;
    // A resign that succeeds but leaves some first responder set still counts as not done unless
    // forced.
    if (view->resignFirstResponder() && !w->firstResponder())
        return true;
    if (force) {
        // Forcing clears focus directly, without the responder's consent.
        w->setFirstResponderDirect(nullptr);
        return true;
    }
    return false;
}

// Animations.

void View::runAnimation(double duration, double delay, AnimationOptions options, TimingFunction timing,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // The transaction lives on this stack frame and is pushed only while `animations` runs;
    // changes made then take its duration, delay, options and timing.
    detail::AnimationTransaction transaction;
    transaction.duration = duration;
    transaction.delay = std::max(0.0, delay);
    transaction.options = options;
    transaction.timing = timing;
    // A duration that is zero, negative or NaN disables animation, so the changes apply at once.
    transaction.disabled = !(duration > 0);
    transaction.group = std::make_shared<detail::AnimationGroup>();
    transaction.group->completion = std::move(completion);
    // The group's count stays above zero until every animation is registered.
    transaction.group->pending = 1;
    detail::AnimationTransaction::push(&transaction);
    if (animations)
        animations();
    detail::AnimationTransaction::pop();
    auto group = transaction.group;
    // Animations registered during the block raise `pending` and report when they bring it to
    // zero; if none raised it, it reaches zero here. Moving the completion out and clearing it
    // lets it run only once.
    if (--group->pending == 0 && group->completion) {
        // Nothing was animated: report on a later pass of the loop.
        auto done = std::move(group->completion);
        group->completion = nullptr;
        // `finished` is copied now, so the posted call does not read the group later.
        dispatch::RunLoop::main().post([done, finished = group->finished] { done(finished); });
    }
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    TimingFunction timing(TimingFunction::Name::EaseInEaseOut);
    // Only the curve bits choose the timing; any other value, CurveEaseInEaseOut included, keeps
    // ease-in-ease-out.
    switch (animationCurveBits(options)) {
    case static_cast<unsigned>(AnimationOptions::CurveEaseIn):
        timing = TimingFunction(TimingFunction::Name::EaseIn);
        break;
    case static_cast<unsigned>(AnimationOptions::CurveEaseOut):
        timing = TimingFunction(TimingFunction::Name::EaseOut);
        break;
    case static_cast<unsigned>(AnimationOptions::CurveLinear):
        timing = TimingFunction(TimingFunction::Name::Linear);
        break;
    default:
        break;
    }
    runAnimation(duration, delay, options, timing, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptions::None, animations, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
    AnimationOptions options, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // TimingFunction::spring corrects non-finite or out-of-range spring values before the
    // transaction sees them.
    runAnimation(duration, delay, options, TimingFunction::spring(dampingRatio, initialVelocity), animations,
        std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    // A disabled transaction is pushed so that property changes made in `changes` are not
    // animated.
    detail::AnimationTransaction transaction;
    transaction.disabled = true;
    detail::AnimationTransaction::push(&transaction);
    if (changes)
        changes();
    detail::AnimationTransaction::pop();
}

}
