#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Size.h"
#include "platform/ui/Constraint.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace ui {

class View;
class ConstraintMaker;

// What equalTo returns: the constraints just made, to adjust before they are installed.
class ConstraintChain {
public:
    // Adds to every constant.
    ConstraintChain& offset(double);
    // Inward: left and top +inset, right and bottom -inset (sizes and centres unchanged).
    ConstraintChain& inset(double);
    ConstraintChain& insets(const gfx::EdgeInsets&);
    ConstraintChain& multipliedBy(double);
    ConstraintChain& dividedBy(double d) { return multipliedBy(1.0 / d); }

    // The first constraint (the only one for a single attribute), to keep as an outlet.
    std::shared_ptr<Constraint> constraint() const { return m_constraints.empty() ? nullptr : m_constraints.front(); }
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return m_constraints; }

private:
    friend class ConstraintMaker;
    std::vector<std::shared_ptr<Constraint>> m_constraints;
};

// Builds the constraints of one view:
//   view->makeConstraints([&](ConstraintMaker& m) {
//       m.top.equalTo(header, LayoutAttribute::Bottom).offset(10);
//       m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right }).equalToSuperview().inset(15);
//       m.height.equalTo(44);
//       m.centerY.equalTo(ViewAttribute { other, LayoutAttribute::CenterY });
//       m.width.equalTo(m.height).multipliedBy(1.5);
//   });
// equalTo(view) pairs each attribute with the same attribute of that view; equalTo(number) gives
// a width or height that size, and a position that distance from the superview's same edge.
class ConstraintMaker {
public:
    class Item {
    public:
        ConstraintChain equalTo(const std::shared_ptr<View>&);
        ConstraintChain equalTo(const std::shared_ptr<View>&, LayoutAttribute);
        ConstraintChain equalTo(const ViewAttribute&);
        // An attribute of the view being built (its single attribute).
        ConstraintChain equalTo(const Item&);
        ConstraintChain equalTo(double);
        // For size: width and height.
        ConstraintChain equalTo(gfx::Size);
        ConstraintChain equalToSuperview();

    private:
        friend class ConstraintMaker;
        Item(ConstraintMaker* maker, std::vector<LayoutAttribute> attributes) : m_maker(maker), m_attributes(std::move(attributes)) { }
        ConstraintMaker* m_maker;
        std::vector<LayoutAttribute> m_attributes;
    };

    explicit ConstraintMaker(std::shared_ptr<View> view);
    ConstraintMaker(const ConstraintMaker&) = delete;
    ConstraintMaker& operator=(const ConstraintMaker&) = delete;

    Item left, right, top, bottom, leading, trailing, width, height, centerX, centerY;
    // Top, left, bottom, right / width, height / centerX, centerY.
    Item edges, size, center;
    // Several attributes at once (the builder's `m.left.right`).
    Item attributes(std::initializer_list<LayoutAttribute>);

    // Everything made so far, in order.
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return m_made; }

private:
    ConstraintChain make(const std::vector<LayoutAttribute>&, const std::shared_ptr<View>& to,
        const std::vector<LayoutAttribute>& toAttributes, double constant);

    std::shared_ptr<View> m_view;
    std::vector<std::shared_ptr<Constraint>> m_made;
};

}
