#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class Constraint;

// One of a controller's two layout guides: an invisible, untouchable view in the controller's
// view whose height is the part of that view the bars cover, at the top (the guide's bottom is
// where uncovered content may start) or at the bottom (the guide's top is where it must end).
// Constraints pin to it like to any view:
//     m.top.equalTo(controller.topLayoutGuide(), LayoutAttribute::Bottom);
//     m.bottom.equalTo(controller.bottomLayoutGuide(), LayoutAttribute::Top);
class LayoutGuide : public View {
public:
    enum class Edge { Top, Bottom };

    Edge edge() const { return m_edge; }
    // The covered length, as of the controller's last layout pass.
    double length() const { return m_length; }

    std::shared_ptr<View> hitTest(gfx::Point, const Event* = nullptr) override { return nullptr; }

protected:
    explicit LayoutGuide(Edge edge) : m_edge(edge) { }
    friend class View;
    friend class ViewController;
    // Placed in the host view (the controller's) at its edge, `length` high.
    static std::shared_ptr<LayoutGuide> install(View& host, Edge, double length);
    void setLength(double);

private:
    Edge m_edge;
    double m_length { 0 };
    std::shared_ptr<Constraint> m_height;
};

}
