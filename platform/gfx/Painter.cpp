/*
 * Wraps a cairo context in a drawing API with a stack of states. Each level pairs one cairo_save
 * with one State entry, which holds the colours, global alpha, blend mode and open mask groups
 * that cairo itself does not keep. Drawing calls go through composite, which applies alpha and
 * blend mode to the result as a whole. Mask clips push cairo groups that are composited through
 * their mask when their level is restored, so save and restore must stay paired. The destructor
 * unwinds whatever is still open.
 */
#include "platform/gfx/Painter.h"

#include "platform/foundation/Check.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gfx {

// The extra cairo_save lets the destructor return the context to the state it was given in. The
// single base State keeps m_state non-empty for the painter's whole life.
Painter::Painter(cairo_t* cr) : m_cr(cairo_reference(cr))
{
    cairo_save(m_cr);
    m_state.emplace_back();
}

// The moved-from painter's m_cr becomes null, which makes its destructor return early instead of
// restoring and releasing the context twice.
Painter::Painter(Painter&& o) noexcept : m_cr(std::exchange(o.m_cr, nullptr)), m_state(std::move(o.m_state)) { }

Painter::~Painter()
{
    if (!m_cr)
        return;
    // Open save levels are unwound innermost first, so their mask groups are composited before the
    // base level's.
    while (m_state.size() > 1)
        restore();
    popMasks(m_state.back());
    cairo_restore(m_cr);
    cairo_destroy(m_cr);
}

void Painter::save()
{
    cairo_save(m_cr);
    State copy = m_state.back();
    // Each mask group belongs to the level that pushed it and is composited and destroyed when
    // that level ends. A copied list would pop and free the same patterns twice.
    copy.masks.clear();
    m_state.push_back(std::move(copy));
}

void Painter::restore()
{
    CM_CHECK(m_state.size() > 1, "restore without a matching save");
    if (m_state.size() <= 1)
        return;
    // The mask groups were pushed after this level's cairo_save, so they are popped before its
    // cairo_restore to keep cairo's nesting matched.
    popMasks(m_state.back());
    m_state.pop_back();
    cairo_restore(m_cr);
}

void Painter::popMasks(State& state)
{
    while (!state.masks.empty()) {
        MaskClip clip = state.masks.back();
        state.masks.pop_back();
        // Popping the group restores the transform it was pushed under, the space the mask's
        // pattern was made for.
        cairo_pop_group_to_source(m_cr);
        // The save and restore keep the OVER operator from replacing the enclosing state's
        // operator. The masks are applied last-pushed first, matching the nesting of the groups.
        cairo_save(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        cairo_mask(m_cr, clip.mask);
        cairo_restore(m_cr);
        cairo_pattern_destroy(clip.mask);
    }
}

void Painter::translate(double tx, double ty) { cairo_translate(m_cr, tx, ty); }
void Painter::scale(double sx, double sy) { cairo_scale(m_cr, sx, sy); }
void Painter::rotate(double angle) { cairo_rotate(m_cr, angle); }

void Painter::concat(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_cr, &m);
}

AffineTransform Painter::transform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
}

void Painter::setFillColor(const Color& c) { m_state.back().fill = c; }
void Painter::setStrokeColor(const Color& c) { m_state.back().stroke = c; }
// Negative widths become 0.
void Painter::setLineWidth(double w) { cairo_set_line_width(m_cr, std::max(0.0, w)); }

void Painter::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_cr, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
}

void Painter::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_cr, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}

void Painter::setMiterLimit(double limit) { cairo_set_miter_limit(m_cr, limit); }

void Painter::setLineDash(const std::vector<double>& lengths, double phase)
{
    // Negative or non-finite entries, or entries that are all zero, fall back to a solid line
    // instead of being passed to cairo, which does not accept such dash arrays.
    bool usable = !lengths.empty() && std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0 && std::isfinite(v); })
        && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    if (!usable) {
        cairo_set_dash(m_cr, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(m_cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}

// NaN counts as fully opaque; other values are clamped to 0…1.
void Painter::setAlpha(double a) { m_state.back().alpha = std::clamp(std::isnan(a) ? 1.0 : a, 0.0, 1.0); }
void Painter::setBlendMode(BlendMode mode) { m_state.back().blend = mode; }

void Painter::setSource(const Color& c) { cairo_set_source_rgba(m_cr, c.red, c.green, c.blue, c.alpha); }

void Painter::composite(const std::function<void()>& draw)
{
    const State& state = m_state.back();
    // At zero alpha, drawing is skipped except under Clear and Copy.
    if (state.alpha <= 0 && state.blend != BlendMode::Clear && state.blend != BlendMode::Copy)
        return;
    // At full alpha, the blend operator is set directly for the duration of the draw, with no
    // intermediate group.
    if (state.alpha >= 1) {
        cairo_save(m_cr);
        cairo_set_operator(m_cr, cairoOperator(state.blend));
        draw();
        cairo_restore(m_cr);
        return;
    }
    // Below full alpha, the drawing is collected in a group and painted once with the alpha.
    // Overlapping parts of a single draw therefore fade together instead of compounding, and the
    // blend mode applies to the finished result.
    cairo_push_group(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    draw();
    cairo_pop_group_to_source(m_cr);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, cairoOperator(state.blend));
    cairo_paint_with_alpha(m_cr, state.alpha);
    cairo_restore(m_cr);
}

void Painter::fill(const Path& path, FillRule rule)
{
    composite([&] {
        path.addToCairo(m_cr);
        cairo_set_fill_rule(m_cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // The colour is kept in State rather than in cairo, so it is set as the source inside the
        // composite callback, after composite has set the operator.
        setSource(m_state.back().fill);
        cairo_fill(m_cr);
    });
}

void Painter::stroke(const Path& path)
{
    composite([&] {
        path.addToCairo(m_cr);
        setSource(m_state.back().stroke);
        cairo_stroke(m_cr);
    });
}

void Painter::fillRect(const Rect& r) { fill(Path::rect(r)); }
void Painter::strokeRect(const Rect& r) { stroke(Path::rect(r)); }
void Painter::fillEllipse(const Rect& r) { fill(Path::ellipse(r)); }

void Painter::clearRect(const Rect& r)
{
    cairo_save(m_cr);
    // The rectangle is normalized with minX/minY and absolute sizes, so a negative width still
    // clears the right area. The CLEAR operator ignores the state's alpha and blend mode.
    cairo_rectangle(m_cr, r.minX(), r.minY(), std::abs(r.width()), std::abs(r.height()));
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

// No State entry is needed: cairo_clip is undone by the cairo_restore of the enclosing level.
void Painter::clip(const Path& path, FillRule rule)
{
    path.addToCairo(m_cr);
    cairo_set_fill_rule(m_cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_cr);
}

void Painter::clipToRect(const Rect& r) { clip(Path::rect(r)); }
void Painter::clipToEllipse(const Rect& r) { clip(Path::ellipse(r)); }

void Painter::clipToMask(const Image& image, const Rect& rect)
{
    // An empty image or rect clips to a zero-sized area instead of creating a mask, so no group is
    // pushed.
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || rect.isEmpty()) {
        // Nothing shows through an empty mask.
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    MaskClip clip;
    clip.mask = cairo_pattern_create_for_surface(image.surface());
    cairo_matrix_t m;
    // The pattern matrix maps points to mask pixels: p becomes (p − rect.origin) × pixels/size.
    // Example: a 200-pixel-wide mask over x = 10, width 100 maps x = 60 to mask pixel 100.
    cairo_matrix_init_scale(&m, image.pixelWidth() / rect.width(), image.pixelHeight() / rect.height());
    cairo_matrix_translate(&m, -rect.x(), -rect.y());
    cairo_pattern_set_matrix(clip.mask, &m);
    cairo_pattern_set_filter(clip.mask, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(clip.mask, CAIRO_EXTEND_PAD);
    // The mask's edge pixels extend outwards; the clip to `rect` hides everything beyond it.
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height()));
    cairo_clip(m_cr);
    // Later drawing goes into this group until popMasks composites it through the mask. Recording
    // it in the current level ties its lifetime to the matching restore.
    cairo_push_group(m_cr);
    m_state.back().masks.push_back(clip);
}

Rect Painter::clipBounds() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Painter::drawImagePiece(const Image& image, const Rect& source, const Rect& dest, bool tile)
{
    if (source.width() <= 0 || source.height() <= 0 || dest.width() <= 0 || dest.height() <= 0)
        return;
    // `source` is in image pixels and `dest` in points. Pieces with zero or negative size return
    // early, which drops empty nine-slice cells.
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(image.surface(), source.x(), source.y(), source.width(), source.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
    cairo_matrix_t m;
    if (tile) {
        // Tiling draws one pixel per 1/scale points, so tiles keep the image's natural point size
        // and repeat from dest's origin.
        cairo_matrix_init_scale(&m, image.scale(), image.scale());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    } else {
        // Stretching maps the piece onto dest. Example: a 50-pixel piece into 100 points gives
        // 0.5, so 40 points in is pixel 20. PAD keeps filtering at the edges from reading beyond
        // the piece.
        cairo_matrix_init_scale(&m, source.width() / dest.width(), source.height() / dest.height());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    cairo_matrix_translate(&m, -dest.x(), -dest.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(m_cr, pattern);
    cairo_rectangle(m_cr, dest.x(), dest.y(), dest.width(), dest.height());
    cairo_fill(m_cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(piece);
}

void Painter::drawImage(const Image& image, const Rect& rect0, double alpha)
{
    // standardized() turns a negative width or height into a positive one, so the slice arithmetic
    // below always runs from min to max.
    Rect rect = rect0.standardized();
    if (rect.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return;
    double a = std::clamp(alpha, 0.0, 1.0);
    auto draw = [&] {
        double s = image.scale();
        double pw = image.pixelWidth(), ph = image.pixelHeight();
        if (!image.isResizable()) {
            drawImagePiece(image, Rect(0, 0, pw, ph), rect, false);
            return;
        }
        EdgeInsets caps = image.capInsets();
        Size size = image.size();
        // Caps larger than the image or the destination shrink in proportion.
        auto fit = [](double& a1, double& a2, double limit) {
            if (a1 + a2 > limit && a1 + a2 > 0) {
                double k = limit / (a1 + a2);
                a1 *= k;
                a2 *= k;
            }
        };
        // Example: left and right caps of 30 in an 80-point image drawn 40 points wide share the
        // limit 40, so k = 40/60 and each cap becomes 20.
        fit(caps.left, caps.right, std::min(size.width, rect.width()));
        fit(caps.top, caps.bottom, std::min(size.height, rect.height()));
        // Caps are in points, so the source edges multiply by the image scale to reach pixels,
        // while the destination edges use the caps directly.
        double sx[4] = { 0, caps.left * s, pw - caps.right * s, pw };
        double sy[4] = { 0, caps.top * s, ph - caps.bottom * s, ph };
        double dx[4] = { rect.minX(), rect.minX() + caps.left, rect.maxX() - caps.right, rect.maxX() };
        double dy[4] = { rect.minY(), rect.minY() + caps.top, rect.maxY() - caps.bottom, rect.maxY() };
        bool tiling = image.resizingMode() == ImageResizingMode::Tile;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                Rect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
                Rect dest(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
                // Under Tile, only the middle row and column repeat; the four corners are always
                // stretched to their cap size.
                drawImagePiece(image, source, dest, tiling && (row == 1 || col == 1));
            }
        }
    };
    if (a >= 1) {
        composite(draw);
        return;
    }
    // The call's alpha is folded into the state alpha only for this draw, so composite applies
    // both at once. Example: state 0.5 and a 0.5 give 0.25. The old value is restored after.
    double saved = m_state.back().alpha;
    m_state.back().alpha = saved * a;
    composite(draw);
    m_state.back().alpha = saved;
}

void Painter::drawText(const TextLayout& layout, Point origin)
{
    // Text goes through composite like shapes, so it respects the global alpha and blend mode.
    composite([&] { layout.drawInCairo(m_cr, origin); });
}

}
