#pragma once

#include "catalogue/QVBrandViewModel.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/rx/Property.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of the second category page's tree: a parent category's own record or a child row.
class QVCategoryV2Object : public fnd::Object {
public:
    using Brands = std::vector<std::shared_ptr<QVBrandViewModel>>;

    static std::shared_ptr<QVCategoryV2Object> create() { return std::shared_ptr<QVCategoryV2Object>(new QVCategoryV2Object); }
    std::string className() const override { return "QVCategoryV2Object"; }

    // The category's id as the reply gave it (a number).
    const fnd::Value& categoryId() const { return m_categoryId; }
    void setCategoryId(fnd::Value id) { m_categoryId = std::move(id); }
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    // Observable: the chosen child row; the current value, then every assignment.
    bool isSelected() const { return m_isSelected.get(); }
    void setIsSelected(bool value) { m_isSelected.set(value); }
    rx::Signal<bool> isSelectedSignal() const { return m_isSelected.signal(); }
    const Brands& brands() const { return m_brands; }
    void setBrands(Brands brands) { m_brands = std::move(brands); }

protected:
    QVCategoryV2Object() = default;

private:
    fnd::Value m_categoryId;
    std::optional<std::string> m_title;
    rx::Property<bool> m_isSelected { false };
    Brands m_brands;
};
