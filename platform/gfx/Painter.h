#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/TextLayout.h"

#include <cairo.h>
#include <functional>
#include <vector>

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Draws in points on a cairo context, with a graphics-context drawing state:
// fill and stroke colours, line style, global alpha and blend mode, all
// saved and restored together with the clip and the transform.
class Painter {
public:
    // Takes a reference to the context; its current transform maps points to device pixels.
    explicit Painter(cairo_t*);
    // Ends any open mask clips and restores the context to how it was given.
    ~Painter();
    Painter(Painter&&) noexcept;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    Painter& operator=(Painter&&) = delete;

    cairo_t* cairo() const { return m_cr; }

    void save();
    // Every restore matches an earlier save (a checked programmer error; ignored where checks
    // are compiled out).
    void restore();

    void translate(double tx, double ty);
    void scale(double sx, double sy);
    void rotate(double angle);
    // `t` applies to what is drawn next, before the current transform.
    void concat(const AffineTransform& t);
    // From points of the current drawing space to device pixels.
    AffineTransform transform() const;

    void setFillColor(const Color&);
    void setStrokeColor(const Color&);
    void setLineWidth(double);
    void setLineCap(LineCap);
    void setLineJoin(LineJoin);
    void setMiterLimit(double);
    // Lengths alternate on and off, starting `phase` points into the pattern; empty: solid.
    void setLineDash(const std::vector<double>& lengths, double phase = 0);
    // Multiplies everything drawn afterwards.
    void setAlpha(double);
    void setBlendMode(BlendMode);
    double alpha() const { return m_state.back().alpha; }
    BlendMode blendMode() const { return m_state.back().blend; }

    void fill(const Path&, FillRule = FillRule::NonZero);
    void stroke(const Path&);
    void fillRect(const Rect&);
    void strokeRect(const Rect&);
    void fillEllipse(const Rect&);
    // Makes the rectangle transparent, whatever the alpha and blend mode.
    void clearRect(const Rect&);

    // Clips to the inside of the path until the matching restore.
    void clip(const Path&, FillRule = FillRule::NonZero);
    void clipToRect(const Rect&);
    void clipToEllipse(const Rect&);
    // Later drawing shows through the image's alpha stretched over `rect`, until the restore
    // that matches the last save before this call (or the painter's end).
    void clipToMask(const Image&, const Rect&);
    // The clip's bounding box in the current drawing space.
    Rect clipBounds() const;

    // Stretched into `rect`; a resizable image is drawn in nine slices, its caps at their size.
    void drawImage(const Image&, const Rect&, double alpha = 1.0);
    // Text with its top-left corner at `origin`.
    void drawText(const TextLayout&, Point origin);

private:
    struct MaskClip {
        cairo_pattern_t* mask;
    };
    struct State {
        Color fill { Color::black() };
        Color stroke { Color::black() };
        double alpha { 1 };
        BlendMode blend { BlendMode::Normal };
        std::vector<MaskClip> masks;
    };

    // Runs `draw` so that its result is composited with the global alpha and blend mode.
    void composite(const std::function<void()>& draw);
    void setSource(const Color&);
    void popMasks(State&);
    void drawImagePiece(const Image&, const Rect& source, const Rect& dest, bool tile);

    cairo_t* m_cr { nullptr };
    std::vector<State> m_state;
};

}
