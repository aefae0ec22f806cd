/*
 * Keeps a brand's series titles unique: addSeries skips null and any title that seriesWithName's
 * linear search already finds.
 */
#include "catalogue/QVFilterModel.h"

std::shared_ptr<QVFilterSeriesModel> QVFilterModel::seriesWithName(const std::string& name) const
{
    for (auto& series : m_seriesList) {
        if (series->sectionTitle() == name)
            return series;
    }
    return nullptr;
}

void QVFilterModel::addSeries(const std::shared_ptr<QVFilterSeriesModel>& series)
{
    if (!series || seriesWithName(series->sectionTitle()))
        return;
    m_seriesList.push_back(series);
}
