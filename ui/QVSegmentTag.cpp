#include "ui/QVSegmentTag.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVSegmentTag)

std::shared_ptr<QVSegmentTag> QVSegmentTag::create(const gfx::Rect& frame)
{
    return View::make<QVSegmentTag>(frame);
}

void QVSegmentTag::makeTags(const std::vector<std::string>& titles, double margine, double gap)
{
    m_btns.clear();
    m_margine = margine;
    m_gap = gap;
    std::weak_ptr<QVSegmentTag> weak = std::static_pointer_cast<QVSegmentTag>(sharedView());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->titleLabel()->setFont(F4());
        button->setTitle(titles[i], ui::ControlStateNormal);
        button->setTitleColor(C6(), ui::ControlStateNormal);
        button->setTitleColor(C7(), ui::ControlStateSelected);
        button->setTag(static_cast<int>(i));
        button->addTarget(weak, [weak](ui::Control& sender) {
            auto self = weak.lock();
            if (!self)
                return;
            self->setValue(sender.tag());
            self->sendActionsForControlEvents(ui::ControlEventValueChanged);
        }, ui::ControlEventTouchUpInside);
        m_btns.push_back(button);
        addSubview(button);
    }
    if (m_btns.empty())
        return;
    m_btns.front()->setSelected(true);
    m_value = 0;
    auto underline = ui::View::create();
    underline->setBackgroundColor(C7());
    addSubview(underline);
    m_sig = underline;
    bringSubviewToFront(underline);
    layoutSubviews();
}

void QVSegmentTag::updateTitle(const std::string& title, std::size_t index)
{
    if (index >= m_btns.size())
        return;
    m_btns[index]->setTitle(title, ui::ControlStateNormal);
    m_btns[index]->setTitle(title, ui::ControlStateSelected);
    setNeedsLayout();
}

void QVSegmentTag::setValue(std::int64_t value)
{
    if (value == m_value)
        return;
    for (auto& button : m_btns)
        button->setSelected(button->tag() == value);
    m_value = value;
    placeUnderline();
}

std::shared_ptr<ui::Button> QVSegmentTag::selectedButton() const
{
    for (auto& button : m_btns) {
        if (button->tag() == m_value)
            return button;
    }
    return nullptr;
}

void QVSegmentTag::layoutSubviews()
{
    Control::layoutSubviews();
    auto size = bounds().size;
    std::size_t count = m_btns.size();
    if (count == 1) {
        auto button = m_btns.front();
        auto natural = button->intrinsicContentSize();
        button->setFrame({ m_margine, 0, natural.width, size.height });
    } else if (count > 1) {
        double width = (size.width - 2 * m_margine - double(count - 1) * m_gap) / double(count);
        for (std::size_t i = 0; i < count; ++i)
            m_btns[i]->setFrame({ m_margine + double(i) * (width + m_gap), 0, width, size.height });
    }
    placeUnderline();
}

void QVSegmentTag::placeUnderline()
{
    auto underline = sig();
    auto button = selectedButton();
    if (!underline || !button)
        return;
    auto frame = button->frame();
    underline->setFrame({ frame.minX(), frame.maxY() - UnderlineHeight, frame.width(), UnderlineHeight });
}
