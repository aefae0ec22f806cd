/*
 * Fills a choice-gift activity from its dictionary; the base mapping runs first because amount()
 * is read only afterwards, for both preselections.
 */
#include "orders/QVOrderActivityViewModel.h"

CM_DEFINE_CLASS(QVOrderActivityViewModel)

void QVOrderActivityViewModel::setupWithInfo(const fnd::Value& info)
{
    QVBaseViewModel::setupWithInfo(info);
    QVOrderFreeProductList products;
    for (auto& element : info["freeGoods"].items()) {
        if (element.isDictionary())
            products.push_back(QVBaseViewModel::initWithInfo<QVOrderFreeProductViewModel>(element));
    }
    // With no gift products, only the activity's own selectedAmount is set.
    if (!products.empty())
        products.front()->setSelectedAmount(amount());
    setFreeProducts(std::move(products));
    setSelectedAmount(amount());
}
