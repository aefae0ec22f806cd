#pragma once

#include "catalogue/QVCollapsableSectionItemProtocol.h"

#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

// One series of a brand in the filter panel: a collapsible section whose rows are the series'
// spec texts (规格).
class QVFilterSeriesModel : public fnd::Object, public QVCollapsableSectionItemProtocol {
public:
    static std::shared_ptr<QVFilterSeriesModel> create() { return std::shared_ptr<QVFilterSeriesModel>(new QVFilterSeriesModel); }
    std::string className() const override { return "QVFilterSeriesModel"; }

    std::string sectionTitle() const override { return m_sectionTitle; }
    void setSectionTitle(std::string title) override { m_sectionTitle = std::move(title); }
    bool isExpan() const override { return m_isExpan; }
    void setIsExpan(bool value) override { m_isExpan = value; }
    bool isSelected() const override { return m_isSelected; }
    void setIsSelected(bool value) override { m_isSelected = value; }
    std::size_t itemsCount() const override { return m_items.size(); }

    // The spec texts (规格), in order.
    std::vector<std::string>& items() { return m_items; }
    const std::vector<std::string>& items() const { return m_items; }
    void setItems(std::vector<std::string> items) { m_items = std::move(items); }
    // Appends the text unless an equal one is already there.
    void addSpec(const std::string& spec);

protected:
    QVFilterSeriesModel() = default;

private:
    std::string m_sectionTitle;
    bool m_isExpan { false };
    bool m_isSelected { false };
    std::vector<std::string> m_items;
};
