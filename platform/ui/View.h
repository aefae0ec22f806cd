#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Rect.h"
#include "platform/rx/Property.h"
#include "platform/rx/Signal.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Window;
class GestureRecognizer;
class Constraint;
class ConstraintMaker;

// A rectangle of the interface: a facade over its layer (geometry, alpha, colours and
// animations live there), with subviews, layout, drawing, hit testing and touches.
//
// Subclasses: construct through View::make<T>(frame, args...) (give the subclass a protected
// constructor and `friend class View;`), which runs the constructor,
// sets the frame and then calls didCreate(), where shared_from_this is usable (add subviews
// there). Override layoutSubviews, drawRect, sizeThatFits, the touch hooks and the move hooks.
// Main thread only: the tree and geometry setters check it.
class View : public Responder {
public:
    static constexpr double NoIntrinsicMetric = -1;

    static std::shared_ptr<View> create(const gfx::Rect& frame = {});
    template<class T, class... Args>
    static std::shared_ptr<T> make(const gfx::Rect& frame, Args&&... args)
    {
        std::shared_ptr<T> view(new T(std::forward<Args>(args)...));
        view->setFrame(frame);
        view->didCreate();
        return view;
    }
    ~View() override;

    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }
    std::shared_ptr<const View> sharedView() const { return std::static_pointer_cast<const View>(shared_from_this()); }

    const std::shared_ptr<Layer>& layer() const { return m_layer; }

    // Geometry (model values; the layer's presentation() has the animated ones).
    gfx::Rect frame() const { return m_layer->frame(); }
    void setFrame(const gfx::Rect&);
    gfx::Rect bounds() const { return m_layer->bounds(); }
    void setBounds(const gfx::Rect&);
    gfx::Point center() const { return m_layer->position(); }
    void setCenter(gfx::Point);
    // Applied around the center.
    gfx::AffineTransform transform() const { return m_layer->transform(); }
    void setTransform(const gfx::AffineTransform&);

    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double);
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool);
    gfx::Color backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(const gfx::Color&);
    // The view's own tint, else its superview's, else the system blue.
    gfx::Color tintColor() const;
    // nullopt: inherit again.
    void setTintColor(std::optional<gfx::Color>);
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool v) { m_layer->setMasksToBounds(v); }
    ContentMode contentMode() const { return m_layer->contentsGravity(); }
    void setContentMode(ContentMode mode) { m_layer->setContentsGravity(mode); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view or the first descendant (depth first, subviews in order) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool v) { m_userInteractionEnabled = v; }

    // Observable: the current value on subscription, then each change.
    rx::Signal<gfx::Rect> rx_frame() const { return m_frameProperty.signal(); }
    rx::Signal<gfx::Point> rx_center() const { return m_centerProperty.signal(); }
    rx::Signal<bool> rx_hidden() const { return m_hiddenProperty.signal(); }

    // The tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // Adding a view that has a superview moves it; adding a subview again brings it to front.
    void addSubview(std::shared_ptr<View>);
    void insertSubview(std::shared_ptr<View>, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View>, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(std::shared_ptr<View>, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>&);
    void sendSubviewToBack(const std::shared_ptr<View>&);
    void removeFromSuperview();
    // True for the view itself too.
    bool isDescendantOfView(const View* ancestor) const;
    // The window at the top of this view's tree, or null.
    std::shared_ptr<Window> window() const;

    // Hooks around moves, called on the moved view (the window hooks on every view of its subtree).
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(const std::shared_ptr<View>&);
    virtual void willRemoveSubview(const std::shared_ptr<View>&);
    virtual void tintColorDidChange();

    // Autoresizing, applied to the subviews when this view's bounds size changes.
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool v) { m_autoresizesSubviews = v; }

    // Layout. A view in a window is laid out on a later pass of the main loop after
    // setNeedsLayout; layoutIfNeeded does it now for this view and its subtree.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    // Called by the layout pass for the view's layer; the default runs layoutSubviews.
    virtual void layoutSublayersOfLayer(Layer&);
    // The default answers the current bounds size.
    virtual gfx::Size sizeThatFits(gfx::Size) const;
    // Resizes the bounds to sizeThatFits(current size), keeping the frame's origin.
    void sizeToFit();
    // NoIntrinsicMetric in a dimension without a natural size.
    virtual gfx::Size intrinsicContentSize() const;

    // Drawing: drawRect paints in the bounds space over the background and the layer's
    // contents; setNeedsDisplay asks for the window to be drawn again.
    virtual void drawRect(gfx::Painter&, const gfx::Rect& rect);
    void setNeedsDisplay();

    // Hit testing in the bounds space: hidden views, views with user interaction off, views with
    // alpha below 0.01 and views in a blocking animation are skipped, subviews front to back.
    virtual std::shared_ptr<View> hitTest(gfx::Point, const Event* = nullptr);
    virtual bool pointInside(gfx::Point, const Event* = nullptr) const;

    // Between bounds spaces, through transforms; a null view means the window (the top of the tree).
    gfx::Point convertPointToView(gfx::Point, const std::shared_ptr<const View>& to) const;
    gfx::Point convertPointFromView(gfx::Point, const std::shared_ptr<const View>& from) const;
    gfx::Rect convertRectToView(const gfx::Rect&, const std::shared_ptr<const View>& to) const;
    gfx::Rect convertRectFromView(const gfx::Rect&, const std::shared_ptr<const View>& from) const;

    // Responders: the owning controller (when set) comes before the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    void setControllerResponder(std::weak_ptr<Responder> controller) { m_controller = std::move(controller); }
    std::shared_ptr<Responder> controllerResponder() const { return m_controller.lock(); }

    // First responder, one per window. Subclasses that take text answer canBecomeFirstResponder.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Resigns the first responder inside this view's subtree; with `force` even when it would
    // not resign. Returns whether none is left.
    bool endEditing(bool force);

    // Block animations: the changes made by `animations` to frame, bounds, center, transform,
    // alpha, background colour (and the layer's corner radius, border and shadow values) take
    // effect at once and are shown moving over `duration` after `delay`. `completion` runs
    // once on the main loop: finished is false when an animation was replaced or removed.
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
        AnimationOptions options, const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);

    // Gesture recognizers see the touches of this view and its subviews (GestureRecognizer.cpp).
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer>);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>&);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // Layout constraints whose first item is this view, resolved by the superview's layout pass
    // before its layoutSubviews (Constraint.cpp, ConstraintMaker.h).
    std::vector<std::shared_ptr<Constraint>> makeConstraints(const std::function<void(ConstraintMaker&)>&);
    // Removes this view's constraints first.
    std::vector<std::shared_ptr<Constraint>> remakeConstraints(const std::function<void(ConstraintMaker&)>&);
    // Changes the constant of a matching existing constraint, adds the others.
    std::vector<std::shared_ptr<Constraint>> updateConstraints(const std::function<void(ConstraintMaker&)>&);
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return m_constraints; }
    // Asks the superview to lay out again (a constrained size may follow the new intrinsic size).
    void invalidateIntrinsicContentSize();

protected:
    View();
    // After construction and the first frame; shared_from_this works here.
    virtual void didCreate() { }

private:
    friend class Layer;
    friend class Window;

    void layerGeometryDidChange(const LayerState& before);
    void layerHiddenDidChange();
    void autoresize(gfx::Size oldSuperSize, gfx::Size newSuperSize);
    void moveInto(const std::shared_ptr<View>& superview, std::size_t index);
    void detach();
    void notifyWillMoveToWindow(const std::shared_ptr<Window>&);
    void notifyDidMoveToWindow();
    void notifyTintChanged();
    std::size_t layerIndexForSubviewIndex(std::size_t index) const;
    static void runAnimation(double duration, double delay, AnimationOptions, TimingFunction, const std::function<void()>&,
        std::function<void(bool)>);

    friend class Constraint;
    void applyConstraintsToSubviews();

    std::shared_ptr<Layer> m_layer;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<Constraint>> m_constraints;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<Responder> m_controller;
    std::optional<gfx::Color> m_tintColor;
    int m_tag { 0 };
    bool m_userInteractionEnabled { true };
    unsigned m_autoresizingMask { AutoresizingNone };
    bool m_autoresizesSubviews { true };
    bool m_needsLayout { true };
    int m_geometryBatch { 0 };
    rx::Property<gfx::Rect> m_frameProperty;
    rx::Property<gfx::Point> m_centerProperty;
    rx::Property<bool> m_hiddenProperty;
};

}
