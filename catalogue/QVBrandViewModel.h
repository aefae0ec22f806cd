#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One brand of a category: a tile of the category pages and the scope of a brand search. Mapped
// from one element of a category reply's "brands"; the list model that builds it sets categoryId
// (a number) to the id of the category that holds it.
class QVBrandViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVBrandViewModel, QVBaseViewModel,
        (fnd::Value, categoryId, setCategoryId, "NSNumber"),
        (std::optional<std::string>, brandName, setBrandName),
        (std::optional<std::string>, picture, setPicture),
        (std::int32_t, brandSeq, setBrandSeq));

    static std::shared_ptr<QVBrandViewModel> create() { return std::shared_ptr<QVBrandViewModel>(new QVBrandViewModel); }

protected:
    QVBrandViewModel() = default;
};
