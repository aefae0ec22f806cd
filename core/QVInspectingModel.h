#pragma once

#include <mutex>
#include <string>
#include <vector>

// Marker of the classes whose declared properties take part in dictionary mapping: a class that
// derives from it (directly or through a superclass) reports its own declared properties to
// Inspecting::propertyNames(); any other object reports none.
//
// It has no methods of its own. It carries the per-object slot `propertyNames_` in which the
// property-name list is kept once it has been read from the class (see Inspecting::propertyNames).
class QVInspectingModel {
public:
    // Copies start with an empty slot: the list belongs to the object that read it.
    QVInspectingModel(const QVInspectingModel&) { }
    QVInspectingModel& operator=(const QVInspectingModel&) { return *this; }

    // The cached list, or nullptr before it was first filled.
    const std::vector<std::string>* propertyNames_() const;
    // Fills the slot once; later calls leave the first list in place.
    void setPropertyNames_(std::vector<std::string> names) const;

protected:
    QVInspectingModel() = default;
    ~QVInspectingModel() = default;

private:
    mutable std::mutex m_propertyNamesLock;
    mutable bool m_hasPropertyNames { false };
    mutable std::vector<std::string> m_propertyNames;
};
