/*
 * Builds the gap footer: a 375 by 10 frame whose content view holds one view of colour C0, pinned
 * to all four edges so it fills whatever height the table gives.
 */
#include "cart/QVShopCarSeparateFoot.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVShopCarSeparateFoot)

std::shared_ptr<QVShopCarSeparateFoot> QVShopCarSeparateFoot::initWithReuseIdentifier(std::string reuseIdentifier)
{
    return View::make<QVShopCarSeparateFoot>({ 0, 0, 375, 10 }, std::move(reuseIdentifier));
}

void QVShopCarSeparateFoot::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    auto fill = ui::View::create();
    fill->setBackgroundColor(C0());
    contentView()->addSubview(fill);
    fill->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
}
