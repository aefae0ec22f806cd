/*
 * Keeps one property-name list per object, filled at most once and guarded by a mutex so that
 * readers and the first writer never race.
 */
#include "core/QVInspectingModel.h"

const std::vector<std::string>* QVInspectingModel::propertyNames_() const
{
    std::lock_guard lock(m_propertyNamesLock);
    return m_hasPropertyNames ? &m_propertyNames : nullptr;
}

void QVInspectingModel::setPropertyNames_(std::vector<std::string> names) const
{
    std::lock_guard lock(m_propertyNamesLock);
    if (m_hasPropertyNames)
        return;
    m_propertyNames = std::move(names);
    m_hasPropertyNames = true;
}
