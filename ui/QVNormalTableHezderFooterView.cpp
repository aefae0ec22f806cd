/*
 * A header or footer view that adds one left-aligned, vertically centred label to its content view
 * and keeps that label's text in step with sectionTitle.
 */
#include "ui/QVNormalTableHezderFooterView.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVNormalTableHezderFooterView)

std::shared_ptr<QVNormalTableHezderFooterView> QVNormalTableHezderFooterView::create(std::string reuseIdentifier)
{
    return View::make<QVNormalTableHezderFooterView>({}, std::move(reuseIdentifier));
}

void QVNormalTableHezderFooterView::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    // The label is added only after the base class has set up its views.
    makeLabel();
}

void QVNormalTableHezderFooterView::makeLabel()
{
    auto label = ui::Label::create();
    label->setTextColor(C5());
    label->setFont(F3());
    contentView()->addSubview(label);
    label->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(TitleLeft);
        m.centerY.equalToSuperview();
    });
    // Only a weak reference is kept; the content view owns the label.
    m_headFooterTitleLabel = label;
}

void QVNormalTableHezderFooterView::setSectionTitle(std::string title)
{
    m_sectionTitle = std::move(title);
    // With no label, only the stored title changes.
    if (auto label = headFooterTitleLabel())
        label->setText(m_sectionTitle);
}
