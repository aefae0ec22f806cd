#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One delivery address of the store, filled from the server's address dictionaries (keys are the
// property names). isDefaultAddress is set on the one entry of a book that is its default.
class QVAddressViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVAddressViewModel, QVBaseViewModel,
        (std::int64_t, infoId, setInfoId),
        (std::int64_t, storeId, setStoreId),
        (std::optional<std::string>, contacts, setContacts),
        (std::optional<std::string>, tel, setTel),
        (std::optional<std::string>, address, setAddress),
        (bool, isDefaultAddress, setIsDefaultAddress));

    static std::shared_ptr<QVAddressViewModel> create() { return std::shared_ptr<QVAddressViewModel>(new QVAddressViewModel); }

    // isDefaultAddress: NO.
    fnd::Value defaultValue() const override;

protected:
    QVAddressViewModel() = default;
};
