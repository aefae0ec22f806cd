#include "ui/QVTableviewSeparateView.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVTableviewSeparateView)

std::shared_ptr<QVTableviewSeparateView> QVTableviewSeparateView::create(std::string reuseIdentifier)
{
    return View::make<QVTableviewSeparateView>({}, std::move(reuseIdentifier));
}

void QVTableviewSeparateView::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    UI();
}

void QVTableviewSeparateView::UI()
{
    m_background = ui::View::create();
    contentView()->addSubview(m_background);
    m_background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    m_background->setBackgroundColor(C2());

    auto label = ui::Label::create();
    label->setTextColor(C7());
    label->setFont(F2());
    m_background->addSubview(label);
    label->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(MessageTop);
        m.left.equalToSuperview().offset(MessageLeft);
    });
    m_msgLabel = label;
}

void QVTableviewSeparateView::setBgColor(std::optional<gfx::Color> color)
{
    m_bgColor = color;
    m_background->setBackgroundColor(color.value_or(gfx::Color::clear()));
}
