/*
 * Constraints hold their own equation data, and activating one stores it in the first item's
 * m_constraints, the list View's layout reads. makeConstraints, remakeConstraints and
 * updateConstraints run a ConstraintMaker block and then install or merge what it made.
 * applyConstraintsToSubviews solves each constrained subview's frame one axis at a time, in
 * dependency order. Any change to an active constraint marks the first item's superview as needing
 * layout, because that view's pass computes the frame.
 */
#include "platform/ui/Constraint.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <map>

namespace ui {

std::shared_ptr<Constraint> Constraint::create(const std::shared_ptr<View>& item, LayoutAttribute attribute,
    const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute, double multiplier, double constant)
{
    std::shared_ptr<Constraint> c(new Constraint);
    c->m_first = item;
    c->m_firstAttribute = attribute;
    c->m_second = secondItem;
    // A second item counts only if both the view and the attribute are given; otherwise the
    // constraint is constant-only and its second attribute is cleared.
    c->m_hasSecond = secondItem != nullptr && secondAttribute != LayoutAttribute::NotAnAttribute;
    c->m_secondAttribute = c->m_hasSecond ? secondAttribute : LayoutAttribute::NotAnAttribute;
    c->m_multiplier = multiplier;
    c->m_constant = constant;
    return c;
}

// NotAnAttribute and every non-listed attribute count as vertical.
bool Constraint::isHorizontal(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return true;
    default:
        return false;
    }
}

void Constraint::relayout() const
{
    // Changes to an inactive constraint are silent; activate calls relayout itself.
    if (!m_active)
        return;
    if (auto item = firstItem()) {
        if (auto super = item->superview())
            super->setNeedsLayout();
    }
}

void Constraint::setConstant(double constant)
{
    if (m_constant == constant)
        return;
    m_constant = constant;
    relayout();
}

// An inset on width, height or a centre has no effect. For example, an inset of 15 on Right sets
// the constant to -15.
void Constraint::setInset(double inset)
{
    switch (m_firstAttribute) {
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
        setConstant(-inset);
        break;
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top:
        setConstant(inset);
        break;
    default:
        break;
    }
}

void Constraint::activate()
{
    auto item = firstItem();
    // Activation needs a live first item; a second activate does nothing, so the constraint is
    // never listed twice.
    if (m_active || !item)
        return;
    m_active = true;
    // The view holds the constraint strongly, while the constraint refers to the view only weakly.
    item->m_constraints.push_back(shared_from_this());
    relayout();
}

void Constraint::deactivate()
{
    if (!m_active)
        return;
    // Runs before m_active is cleared, because relayout does nothing for an inactive constraint.
    relayout();
    m_active = false;
    // Keeps this object alive during the erase, since the view's list may hold its last reference.
    auto keep = shared_from_this();
    if (auto item = firstItem())
        std::erase(item->m_constraints, keep);
}

// The view side.

std::vector<std::shared_ptr<Constraint>> View::makeConstraints(const std::function<void(ConstraintMaker&)>& block)
{
    // Every constraint the block made is activated, in the order it was made.
    ConstraintMaker maker(sharedView());
    if (block)
        block(maker);
    for (auto& c : maker.constraints())
        c->activate();
    return maker.constraints();
}

std::vector<std::shared_ptr<Constraint>> View::remakeConstraints(const std::function<void(ConstraintMaker&)>& block)
{
    // A copy is needed because deactivate erases from m_constraints while the loop runs.
    auto old = m_constraints;
    for (auto& c : old)
        c->deactivate();
    return makeConstraints(block);
}

std::vector<std::shared_ptr<Constraint>> View::updateConstraints(const std::function<void(ConstraintMaker&)>& block)
{
    ConstraintMaker maker(sharedView());
    if (block)
        block(maker);
    std::vector<std::shared_ptr<Constraint>> result;
    for (auto& c : maker.constraints()) {
        // Constraints match on first attribute, second item, second attribute and multiplier,
        // ignoring the constant. A match takes the new constant and the new constraint is dropped
        // unactivated; only the first match is updated.
        auto same = std::find_if(m_constraints.begin(), m_constraints.end(), [&](const std::shared_ptr<Constraint>& old) {
            return old->firstAttribute() == c->firstAttribute() && old->secondItem() == c->secondItem()
                && old->secondAttribute() == c->secondAttribute() && old->multiplier() == c->multiplier();
        });
        if (same != m_constraints.end()) {
            auto existing = *same;
            existing->setConstant(c->constant());
            result.push_back(existing);
        } else {
            c->activate();
            result.push_back(c);
        }
    }
    return result;
}

void View::invalidateIntrinsicContentSize()
{
    // The superview is marked as well, because its layout pass is the one that sizes this view
    // from its intrinsic size.
    setNeedsLayout();
    if (auto super = superview())
        super->setNeedsLayout();
}

namespace {

enum Axis { Horizontal = 0, Vertical = 1 };

Axis axisOf(LayoutAttribute a) { return Constraint::isHorizontal(a) ? Horizontal : Vertical; }

// Leading and Trailing share the Left and Right slots, so in solve a later constraint on either
// one overwrites the earlier.
LayoutAttribute normalized(LayoutAttribute a)
{
    if (a == LayoutAttribute::Leading)
        return LayoutAttribute::Left;
    if (a == LayoutAttribute::Trailing)
        return LayoutAttribute::Right;
    return a;
}

// NotAnAttribute and unlisted attributes read as 0.
double attributeOf(const gfx::Rect& r, LayoutAttribute a)
{
    switch (normalized(a)) {
    case LayoutAttribute::Left:
        return r.minX();
    case LayoutAttribute::Right:
        return r.maxX();
    case LayoutAttribute::Top:
        return r.minY();
    case LayoutAttribute::Bottom:
        return r.maxY();
    case LayoutAttribute::Width:
        return r.width();
    case LayoutAttribute::Height:
        return r.height();
    case LayoutAttribute::CenterX:
        return r.midX();
    case LayoutAttribute::CenterY:
        return r.midY();
    default:
        return 0;
    }
}

// A working copy of one subview's frame, with one resolved flag per axis, indexed by Axis.
struct Work {
    View* view;
    gfx::Rect frame;
    bool resolved[2] { false, false };
};

}

// Frames for the subviews that have constraints, one axis of one view at a time, each once the
// sibling axes it refers to are done (a cycle is broken by using the current frames).
void View::applyConstraintsToSubviews()
{
    // Only subviews with constraints are solved; the others keep their frames.
    std::vector<Work> work;
    std::map<const View*, std::size_t> index;
    for (auto& sub : m_subviews) {
        if (sub->m_constraints.empty())
            continue;
        index[sub.get()] = work.size();
        work.push_back({ sub.get(), sub->frame() });
    }
    if (work.empty())
        return;
    auto keep = sharedView();
    gfx::Rect ownBounds = bounds();

    // Gives a referenced view's rect in this view's coordinates: own bounds for this view, the
    // in-progress frame for a solved sibling, the frame for other subviews, and otherwise the
    // view's bounds converted into this view.
    auto rectOf = [&](const View* v) -> gfx::Rect {
        if (v == this)
            return ownBounds;
        if (auto it = index.find(v); it != index.end())
            return work[it->second].frame;
        if (v->superview().get() == this)
            return v->frame();
        return v->convertRectToView(v->bounds(), keep);
    };

    // An axis is ready once each constrained sibling it refers to has the referenced axis
    // resolved. A reference to the same axis of the same view, to an unconstrained view, or to no
    // view is not a dependency.
    auto ready = [&](const Work& w, Axis axis) {
        for (auto& c : w.view->m_constraints) {
            if (axisOf(c->firstAttribute()) != axis)
                continue;
            auto second = c->secondItem();
            if (!second)
                continue;
            Axis needed = axisOf(c->secondAttribute());
            auto it = index.find(second.get());
            if (it == index.end())
                continue;
            if (second.get() == w.view && needed == axis)
                continue;
            if (!work[it->second].resolved[needed])
                return false;
        }
        return true;
    };

    // Collects each attribute's value, as the constant plus the multiplied second attribute; a
    // later constraint on the same attribute wins.
    auto solve = [&](Work& w, Axis axis) {
        std::map<LayoutAttribute, double> given;
        for (auto& c : w.view->m_constraints) {
            if (axisOf(c->firstAttribute()) != axis)
                continue;
            double value = c->constant();
            if (c->m_hasSecond) {
                auto second = c->secondItem();
                if (!second)
                    continue;
                value += attributeOf(rectOf(second.get()), c->secondAttribute()) * c->multiplier();
            }
            given[normalized(c->firstAttribute())] = value;
        }
        LayoutAttribute lead = axis == Horizontal ? LayoutAttribute::Left : LayoutAttribute::Top;
        LayoutAttribute trail = axis == Horizontal ? LayoutAttribute::Right : LayoutAttribute::Bottom;
        LayoutAttribute mid = axis == Horizontal ? LayoutAttribute::CenterX : LayoutAttribute::CenterY;
        LayoutAttribute dim = axis == Horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;
        auto has = [&](LayoutAttribute a) { return given.count(a) > 0; };

        double origin = axis == Horizontal ? w.frame.x() : w.frame.y();
        double length = axis == Horizontal ? w.frame.width() : w.frame.height();
        // Length priority: an explicit size, then two edges, then an edge and the centre, then a
        // non-negative intrinsic size, else the current length. For example, left 10 with centerX
        // 60 gives a width of 100.
        if (has(dim)) {
            length = given[dim];
        } else if (has(lead) && has(trail)) {
            length = given[trail] - given[lead];
        } else if (has(lead) && has(mid)) {
            length = 2 * (given[mid] - given[lead]);
        } else if (has(trail) && has(mid)) {
            length = 2 * (given[trail] - given[mid]);
        } else {
            gfx::Size intrinsic = w.view->intrinsicContentSize();
            double natural = axis == Horizontal ? intrinsic.width : intrinsic.height;
            if (natural >= 0)
                length = natural;
        }
        length = std::max(0.0, length);
        // The origin comes from the leading edge, else the trailing edge minus the length, else
        // the centre minus half the length, else it stays as it was.
        if (has(lead))
            origin = given[lead];
        else if (has(trail))
            origin = given[trail] - length;
        else if (has(mid))
            origin = given[mid] - length / 2;
        if (axis == Horizontal)
            w.frame = { origin, w.frame.y(), length, w.frame.height() };
        else
            w.frame = { w.frame.x(), origin, w.frame.width(), length };
        w.resolved[axis] = true;
    };

    // Counts open axes. Each round resolves at least one, normally or forced, so the loop ends.
    std::size_t remaining = work.size() * 2;
    while (remaining > 0) {
        bool progress = false;
        for (auto& w : work) {
            for (Axis axis : { Horizontal, Vertical }) {
                if (!w.resolved[axis] && ready(w, axis)) {
                    solve(w, axis);
                    --remaining;
                    progress = true;
                }
            }
        }
        if (!progress) {
            // A cycle: settle the first open axis with what is known now.
            for (auto& w : work) {
                // Forces the first view with an open axis, horizontal first, and only one per
                // round, so normal ordering resumes at once.
                Axis open = !w.resolved[Horizontal] ? Horizontal : Vertical;
                if (!w.resolved[open]) {
                    solve(w, open);
                    --remaining;
                    break;
                }
            }
        }
    }
    // Frames are applied only at the end; until then solve reads only the working copies.
    for (auto& w : work)
        w.view->setFrame(w.frame);
}

}
