/*
 * Sets up a table cell after creation by adding two labels to the content view: one SideMargin
 * from the left, one right-aligned SideMargin from the right, both centred vertically.
 */
#include "ui/QVDefaultCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVDefaultCell)

std::shared_ptr<QVDefaultCell> QVDefaultCell::create(std::string reuseIdentifier)
{
    return View::make<QVDefaultCell>({}, std::move(reuseIdentifier));
}

void QVDefaultCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    auto label = ui::Label::create();
    label->setFont(F4());
    label->setTextColor(C6());
    contentView()->addSubview(label);
    label->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(SideMargin);
        m.centerY.equalToSuperview();
    });
    // Only weak references are kept; the content view owns the labels, so the getters return null
    // once the labels leave it.
    m_qvLabel = label;

    auto detail = ui::Label::create();
    detail->setFont(F3());
    detail->setTextColor(C5());
    detail->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(detail);
    detail->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-SideMargin);
        m.centerY.equalToSuperview();
    });
    m_qvDetailLable = detail;
}
