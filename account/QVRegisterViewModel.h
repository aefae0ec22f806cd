#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>

// The form model of the SMS-code flows (sign-up, find password, supplier binding). For now it
// holds only which flow it serves; the flows' fields and Commands come with their screens.
class QVRegisterViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVRegisterViewModel, QVBaseViewModel, (std::int32_t, type, setType));

    static constexpr std::int32_t TypeRegister = 0;
    static constexpr std::int32_t TypeFindPasswd = 1;

    static std::shared_ptr<QVRegisterViewModel> create() { return std::shared_ptr<QVRegisterViewModel>(new QVRegisterViewModel); }

protected:
    QVRegisterViewModel() = default;
};
