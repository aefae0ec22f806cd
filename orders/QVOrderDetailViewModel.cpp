/*
 * Supplies the values a bill line's properties start from before any are set.
 */
#include "orders/QVOrderDetailViewModel.h"

CM_DEFINE_CLASS(QVOrderDetailViewModel)

fnd::Value QVOrderDetailViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "shopCartGoodId", 0 }, { "isFree", false }, { "price", 0.0 }, { "userSelected", false } });
}
