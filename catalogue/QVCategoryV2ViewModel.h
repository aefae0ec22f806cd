#pragma once

#include "catalogue/QVCategoryV2Object.h"
#include "catalogue/QVCollapsableSectionItemProtocol.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Property.h"

#include <memory>
#include <string>
#include <vector>

// One parent category of the second category page as a collapsible section: its own node and
// its child categories (one row each).
class QVCategoryV2ViewModel : public QVBaseViewModel, public QVCollapsableSectionItemProtocol {
public:
    using Items = std::vector<std::shared_ptr<QVCategoryV2Object>>;

    CM_PROPERTIES(QVCategoryV2ViewModel, QVBaseViewModel);

    static std::shared_ptr<QVCategoryV2ViewModel> create() { return std::shared_ptr<QVCategoryV2ViewModel>(new QVCategoryV2ViewModel); }

    const std::shared_ptr<QVCategoryV2Object>& categoryObj() const { return m_categoryObj; }
    void setCategoryObj(std::shared_ptr<QVCategoryV2Object> object) { m_categoryObj = std::move(object); }

    // Reads as categoryObj's title; a value set here is kept but not read.
    std::string sectionTitle() const override;
    void setSectionTitle(std::string title) override { m_sectionTitle = std::move(title); }
    bool isExpan() const override { return m_isExpan; }
    void setIsExpan(bool value) override { m_isExpan = value; }
    // Observable: the marked section; the current value, then every assignment.
    bool isSelected() const override { return m_isSelected.get(); }
    void setIsSelected(bool value) override { m_isSelected.set(value); }
    rx::Signal<bool> isSelectedSignal() const { return m_isSelected.signal(); }
    std::size_t itemsCount() const override { return m_items.size(); }

    // The child categories, in order.
    Items& items() { return m_items; }
    const Items& items() const { return m_items; }
    void setItems(Items items) { m_items = std::move(items); }
    void addSubCategory(std::shared_ptr<QVCategoryV2Object> child) { m_items.push_back(std::move(child)); }

protected:
    QVCategoryV2ViewModel() = default;

private:
    std::shared_ptr<QVCategoryV2Object> m_categoryObj;
    std::string m_sectionTitle;
    bool m_isExpan { false };
    rx::Property<bool> m_isSelected { false };
    Items m_items;
};
