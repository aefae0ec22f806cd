#pragma once

#include "catalogue/QVFilterSeriesModel.h"

#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

// One brand of the filter panel with its series.
class QVFilterModel : public fnd::Object {
public:
    static std::shared_ptr<QVFilterModel> create() { return std::shared_ptr<QVFilterModel>(new QVFilterModel); }
    std::string className() const override { return "QVFilterModel"; }

    const std::string& brand() const { return m_brand; }
    void setBrand(std::string brand) { m_brand = std::move(brand); }

    std::vector<std::shared_ptr<QVFilterSeriesModel>>& seriesList() { return m_seriesList; }
    const std::vector<std::shared_ptr<QVFilterSeriesModel>>& seriesList() const { return m_seriesList; }

    // The first series titled `name`, or nullptr.
    std::shared_ptr<QVFilterSeriesModel> seriesWithName(const std::string& name) const;
    // Appends the series unless one with the same title is already listed.
    void addSeries(const std::shared_ptr<QVFilterSeriesModel>& series);

protected:
    QVFilterModel() = default;

private:
    std::string m_brand;
    std::vector<std::shared_ptr<QVFilterSeriesModel>> m_seriesList;
};
