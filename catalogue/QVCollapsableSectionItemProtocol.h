#pragma once

#include <cstddef>
#include <string>

// The model of one section of a collapsible table: its title, whether it is open, whether it is
// the marked one, and its rows (the adopting class keeps them typed; the table needs their count).
class QVCollapsableSectionItemProtocol {
public:
    virtual ~QVCollapsableSectionItemProtocol() = default;

    virtual std::string sectionTitle() const = 0;
    virtual void setSectionTitle(std::string) = 0;
    virtual bool isExpan() const = 0;
    virtual void setIsExpan(bool) = 0;
    virtual bool isSelected() const = 0;
    virtual void setIsSelected(bool) = 0;
    // The number of elements of the section's items: one row each.
    virtual std::size_t itemsCount() const = 0;
};
