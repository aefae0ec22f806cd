/*
 * Creates a layout guide inside a host view and keeps its height constraint, so a later change of
 * the covered length only needs to touch that constraint.
 */
#include "platform/ui/LayoutGuide.h"

#include "platform/ui/ConstraintMaker.h"

namespace ui {

std::shared_ptr<LayoutGuide> LayoutGuide::install(View& host, Edge edge, double length)
{
    auto guide = View::make<LayoutGuide>({ 0, edge == Edge::Top ? 0 : host.bounds().height() - length, 0, length }, edge);
    guide->setHidden(true);
    guide->setUserInteractionEnabled(false);
    guide->m_length = length;
    // The guide is added before makeConstraints so that the superview-relative constraints refer
    // to the host.
    host.addSubview(guide);
    guide->makeConstraints([&](ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.width.equalTo(0);
        if (edge == Edge::Top)
            m.top.equalToSuperview();
        else
            m.bottom.equalToSuperview();
        // Keeps the height constraint so setLength can change its constant instead of remaking the
        // constraints.
        guide->m_height = m.height.equalTo(length).constraint();
    });
    return guide;
}

void LayoutGuide::setLength(double length)
{
    if (m_length == length)
        return;
    m_length = length;
    if (m_height)
        m_height->setConstant(length);
}

}
