/*
 * Supplies the starting value of a free good's chosen count.
 */
#include "orders/QVOrderFreeProductViewModel.h"

CM_DEFINE_CLASS(QVOrderFreeProductViewModel)

fnd::Value QVOrderFreeProductViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "selectedAmount", 0 } });
}
