#pragma once

#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/LayerState.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

namespace detail {
class AnimationTicker;
struct AnimationTransaction;
struct AnimationGroup;
}

// The drawn state of a rectangle of the screen: geometry, colours, corners, border, shadow,
// mask, an image as contents, and sublayers drawn above it in order. Every view owns one (and
// is its facade); free-standing layers can be added as sublayers of a view's layer.
// The model values change at once; presentation() gives them with the running animations
// applied at the current clock time.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry, in the superlayer's bounds space: position is where the anchor point (a
    // fraction of the bounds, (0.5, 0.5) at first) sits.
    gfx::Rect bounds() const { return m_model.bounds; }
    void setBounds(const gfx::Rect&);
    gfx::Point position() const { return m_model.position; }
    void setPosition(gfx::Point);
    gfx::Point anchorPoint() const { return m_model.anchorPoint; }
    void setAnchorPoint(gfx::Point);
    gfx::Rect frame() const { return m_model.frame(); }
    // Sets the bounds size and the position (the bounds origin is kept).
    void setFrame(const gfx::Rect&);
    gfx::AffineTransform transform() const { return m_model.transform; }
    void setTransform(const gfx::AffineTransform&);

    double opacity() const { return m_model.opacity; }
    void setOpacity(double);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    gfx::Color backgroundColor() const { return m_model.backgroundColor; }
    void setBackgroundColor(const gfx::Color&);

    double cornerRadius() const { return m_model.cornerRadius; }
    void setCornerRadius(double);
    // Clips the contents and the sublayers to the (rounded) bounds.
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool);
    double borderWidth() const { return m_model.borderWidth; }
    void setBorderWidth(double);
    gfx::Color borderColor() const { return m_model.borderColor; }
    void setBorderColor(const gfx::Color&);

    gfx::Color shadowColor() const { return m_model.shadowColor; }
    void setShadowColor(const gfx::Color&);
    // 0 at first: no shadow.
    double shadowOpacity() const { return m_model.shadowOpacity; }
    void setShadowOpacity(double);
    // The blur radius; 3 at first.
    double shadowRadius() const { return m_model.shadowRadius; }
    void setShadowRadius(double);
    // (0, -3) at first.
    gfx::Size shadowOffset() const { return m_model.shadowOffset; }
    void setShadowOffset(gfx::Size);
    // The shadow's shape in the bounds space; without one the (rounded) bounds cast it when
    // the layer has a background colour.
    const std::optional<gfx::Path>& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<gfx::Path>);

    // Only where the mask layer (placed in this layer's bounds space) is opaque does this
    // layer show. The mask is not a sublayer.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer>);

    const std::shared_ptr<gfx::Image>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<gfx::Image>);
    // How the contents image is placed in the bounds (stretched at first).
    ContentMode contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentMode);

    // The tree. A layer added elsewhere leaves its old superlayer first.
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<Layer>);
    // The index is clamped to the number of sublayers; 0 puts the layer under all others.
    void insertSublayer(std::shared_ptr<Layer>, std::size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer>, const std::shared_ptr<Layer>& sibling);
    void insertSublayerAbove(std::shared_ptr<Layer>, const std::shared_ptr<Layer>& sibling);
    void removeFromSuperlayer();

    // The view this layer belongs to, or null for a free-standing layer.
    View* view() const { return m_view; }

    // Explicit animations. An animation under a key that is in use replaces the earlier one,
    // which ends with finished = false. An empty key gets a unique one.
    void addAnimation(const std::shared_ptr<BasicAnimation>&, std::string key);
    std::shared_ptr<BasicAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !m_animations.empty(); }
    // A running block animation made without the allow-user-interaction option.
    bool blocksInteraction() const;

    const LayerState& model() const { return m_model; }
    // The values shown now, on dispatch::Clock::current().
    LayerState presentation() const;

    // From this layer's bounds space to another's (null: the root of this layer's tree).
    gfx::Point convertPointToLayer(gfx::Point, const std::shared_ptr<Layer>& to) const;
    gfx::Point convertPointFromLayer(gfx::Point, const std::shared_ptr<Layer>& from) const;
    gfx::Rect convertRectToLayer(const gfx::Rect&, const std::shared_ptr<Layer>& to) const;
    // Model geometry from this layer's bounds space to the root of its tree.
    gfx::AffineTransform transformToRoot() const;

    // Draws what the layer itself shows over its background and contents, in the bounds
    // space (shape layers draw their path). `state` is the presentation being drawn.
    virtual void drawContents(gfx::Painter&, const LayerState& state) const;

    // Asks for the tree to be drawn again.
    void setNeedsDisplay();

    // Set on the root layer of a window: any change in the tree raises its redraw flag.
    bool isRedrawRoot() const { return m_redrawRoot; }
    void setRedrawRoot(bool v) { m_redrawRoot = v; }
    bool needsRedraw() const { return m_needsRedraw; }
    void clearNeedsRedraw() { m_needsRedraw = false; }

protected:
    Layer();

private:
    friend class View;
    friend class detail::AnimationTicker;

    struct Running {
        std::string key;
        std::shared_ptr<BasicAnimation> animation;
        AnimationValue from;
        AnimationValue to;
        double begin { 0 };
        bool ended { false };
        // The View::animate call that made it, if any.
        std::shared_ptr<detail::AnimationGroup> group;
    };

    // Changes the model through `mutate`; records a block animation of `key` when a view's
    // layer changes inside View::animate, and tells the view about geometry changes.
    template<class F>
    void change(std::string_view key, F mutate);
    void applyAnimations(LayerState&, double now) const;
    void recordBlockAnimation(detail::AnimationTransaction&, std::string_view key, const AnimationValue& from,
        const AnimationValue& to);
    // Ends animations that are due; their completions go into `done`. Returns whether any
    // animation is left.
    bool tick(double now, std::vector<std::function<void()>>& done);
    void endAnimation(Running&, bool finished);
    void adopt(const std::shared_ptr<Layer>&);
    void detachFromSuperlayer();

    LayerState m_model;
    bool m_hidden { false };
    bool m_masksToBounds { false };
    std::optional<gfx::Path> m_shadowPath;
    std::shared_ptr<Layer> m_mask;
    std::shared_ptr<gfx::Image> m_contents;
    ContentMode m_contentsGravity { ContentMode::ScaleToFill };
    std::weak_ptr<Layer> m_superlayer;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::vector<Running> m_animations;
    // The owning view; cleared by the view's destructor (the layer may outlive it).
    View* m_view { nullptr };
    bool m_redrawRoot { false };
    bool m_needsRedraw { true };
    std::uint64_t m_nextAnimationKey { 0 };
};

}
