/*
 * Turns a raw "brands" array into brand models while a category is mapped from its reply element;
 * every other property passes through convertValue unchanged.
 */
#include "catalogue/QVCategoryViewModel.h"

CM_DEFINE_CLASS(QVCategoryViewModel)

QVCategoryViewModel::Brands QVCategoryViewModel::brandsFrom(const fnd::Value& array)
{
    Brands brands;
    // Reserves room for every element, skipped ones included.
    brands.reserve(array.count());
    for (auto& element : array.items()) {
        if (element.isDictionary())
            brands.push_back(QVBaseViewModel::initWithInfo<QVBrandViewModel>(element));
    }
    return brands;
}

fnd::Value QVCategoryViewModel::convertValue(const fnd::Value& value, const std::string& propertyName)
{
    if (propertyName != "brands")
        return value;
    // The models are wrapped back into a Value array, which is the form convertValue returns.
    fnd::Value::Array brands;
    for (auto& brand : brandsFrom(value))
        brands.emplace_back(std::move(brand));
    return fnd::Value(std::move(brands));
}
