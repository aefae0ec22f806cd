#pragma once

#include "catalogue/QVBrandViewModel.h"
#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One category of the first category page, mapped from an element of the reply's "categories".
// "brands" become brand models (elements that are not objects are skipped; anything but an array
// counts as none).
class QVCategoryViewModel : public QVBaseViewModel {
public:
    using Brands = std::vector<std::shared_ptr<QVBrandViewModel>>;

    CM_PROPERTIES(QVCategoryViewModel, QVBaseViewModel,
        (std::int64_t, categoryId, setCategoryId),
        (std::int32_t, seq, setSeq),
        (std::optional<std::string>, title, setTitle),
        (Brands, brands, setBrands));

    static std::shared_ptr<QVCategoryViewModel> create() { return std::shared_ptr<QVCategoryViewModel>(new QVCategoryViewModel); }

    fnd::Value convertValue(const fnd::Value& value, const std::string& propertyName) override;

    // The brand models of a "brands" array, in order.
    static Brands brandsFrom(const fnd::Value& array);

protected:
    QVCategoryViewModel() = default;
};
