/*
 * Appends spec texts to a series while skipping any text already present.
 */
#include "catalogue/QVFilterSeriesModel.h"

#include <algorithm>

void QVFilterSeriesModel::addSpec(const std::string& spec)
{
    if (std::find(m_items.begin(), m_items.end(), spec) == m_items.end())
        m_items.push_back(spec);
}
