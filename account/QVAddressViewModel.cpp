/*
 * Supplies the starting values of an address: isDefaultAddress false.
 */
#include "account/QVAddressViewModel.h"

CM_DEFINE_CLASS(QVAddressViewModel)

fnd::Value QVAddressViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "isDefaultAddress", false } });
}
