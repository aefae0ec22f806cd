/*
 * A builder for one view's constraints: an Item names one or more attributes, each equalTo form
 * goes through make, which creates one constraint per attribute and records it in m_made, and the
 * returned chain edits those constraints' constants and multipliers directly. View activates
 * everything in m_made after the block returns, so edits made inside the block happen before
 * installation.
 */
#include "platform/ui/ConstraintMaker.h"

#include "platform/ui/View.h"

namespace ui {

using A = LayoutAttribute;

ConstraintChain& ConstraintChain::offset(double value)
{
    // Offsets add to the constant, so offset(5).offset(5) adds 10.
    for (auto& c : m_constraints)
        c->m_constant += value;
    return *this;
}

ConstraintChain& ConstraintChain::inset(double value)
{
    return insets({ value, value, value, value });
}

// Only edges are moved. For example, edges equalToSuperview with inset 15 gives top +15 and bottom
// -15, while width, height and centres are left unchanged.
ConstraintChain& ConstraintChain::insets(const gfx::EdgeInsets& insets)
{
    for (auto& c : m_constraints) {
        switch (c->m_firstAttribute) {
        case A::Left:
        case A::Leading:
            c->m_constant += insets.left;
            break;
        case A::Right:
        case A::Trailing:
            c->m_constant -= insets.right;
            break;
        case A::Top:
            c->m_constant += insets.top;
            break;
        case A::Bottom:
            c->m_constant -= insets.bottom;
            break;
        default:
            break;
        }
    }
    return *this;
}

ConstraintChain& ConstraintChain::multipliedBy(double m)
{
    // The multiplier is replaced, not compounded; dividedBy(2) sets it to 0.5.
    for (auto& c : m_constraints)
        c->m_multiplier = m;
    return *this;
}

ConstraintMaker::ConstraintMaker(std::shared_ptr<View> view)
    : left(this, { A::Left })
    , right(this, { A::Right })
    , top(this, { A::Top })
    , bottom(this, { A::Bottom })
    , leading(this, { A::Leading })
    , trailing(this, { A::Trailing })
    , width(this, { A::Width })
    , height(this, { A::Height })
    , centerX(this, { A::CenterX })
    , centerY(this, { A::CenterY })
    , edges(this, { A::Top, A::Left, A::Bottom, A::Right })
    , size(this, { A::Width, A::Height })
    , center(this, { A::CenterX, A::CenterY })
    , m_view(std::move(view))
{
}

ConstraintMaker::Item ConstraintMaker::attributes(std::initializer_list<LayoutAttribute> list) { return Item(this, list); }

ConstraintChain ConstraintMaker::make(const std::vector<LayoutAttribute>& attributes, const std::shared_ptr<View>& to,
    const std::vector<LayoutAttribute>& toAttributes, double constant)
{
    ConstraintChain chain;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // An attribute with no paired target attribute becomes a constant-only constraint, because
        // create drops the second item.
        LayoutAttribute other = i < toAttributes.size() ? toAttributes[i] : LayoutAttribute::NotAnAttribute;
        auto c = Constraint::create(m_view, attributes[i], to, other, 1, constant);
        chain.m_constraints.push_back(c);
        m_made.push_back(c);
    }
    return chain;
}

// Each attribute is paired with the same attribute of the target view.
ConstraintChain ConstraintMaker::Item::equalTo(const std::shared_ptr<View>& view) { return m_maker->make(m_attributes, view, m_attributes, 0); }

ConstraintChain ConstraintMaker::Item::equalTo(const std::shared_ptr<View>& view, LayoutAttribute attribute)
{
    return m_maker->make(m_attributes, view, std::vector<LayoutAttribute>(m_attributes.size(), attribute), 0);
}

ConstraintChain ConstraintMaker::Item::equalTo(const ViewAttribute& target) { return equalTo(target.view.lock(), target.attribute); }

ConstraintChain ConstraintMaker::Item::equalTo(const Item& own)
{
    // Uses the other item's first attribute; an empty item gives NotAnAttribute, which yields a
    // constant-only constraint.
    LayoutAttribute attribute = own.m_attributes.empty() ? LayoutAttribute::NotAnAttribute : own.m_attributes.front();
    return equalTo(m_maker->m_view, attribute);
}

ConstraintChain ConstraintMaker::Item::equalTo(double value)
{
    ConstraintChain chain;
    // A dimension, or any attribute when there is no superview, becomes a constant. A position
    // becomes relative to the superview's same attribute; for example, left.equalTo(20) means left
    // = superview.left + 20.
    auto super = m_maker->m_view->superview();
    for (auto a : m_attributes) {
        ConstraintChain one = Constraint::isDimension(a) || !super ? m_maker->make({ a }, nullptr, {}, value)
                                                                   : m_maker->make({ a }, super, { a }, value);
        chain.m_constraints.push_back(one.constraint());
    }
    return chain;
}

ConstraintChain ConstraintMaker::Item::equalTo(gfx::Size value)
{
    ConstraintChain chain;
    for (auto a : m_attributes) {
        // Only width and height are used; any other attribute in the item produces nothing.
        if (a == A::Width)
            chain.m_constraints.push_back(m_maker->make({ a }, nullptr, {}, value.width).constraint());
        else if (a == A::Height)
            chain.m_constraints.push_back(m_maker->make({ a }, nullptr, {}, value.height).constraint());
    }
    return chain;
}

// With no superview the second item is null, so each attribute becomes a constant-only constraint
// of 0.
ConstraintChain ConstraintMaker::Item::equalToSuperview() { return equalTo(m_maker->m_view->superview()); }

}
