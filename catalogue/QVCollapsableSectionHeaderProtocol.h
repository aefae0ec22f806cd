#pragma once

#include "catalogue/QVCollapsableSectionHeaderEventProtocol.h"
#include "catalogue/QVCollapsableSectionItemProtocol.h"

#include "platform/foundation/Object.h"
#include "platform/ui/Label.h"

#include <memory>

// A header view of a collapsible section (adopted by a ui::TableViewHeaderFooterView subclass).
class QVCollapsableSectionHeaderProtocol {
public:
    virtual ~QVCollapsableSectionHeaderProtocol() = default;

    // Show the header as open or closed (an arrow turn, say).
    virtual void openAnimated(bool animated) = 0;
    virtual void closeAnimated(bool animated) = 0;

    virtual std::shared_ptr<ui::Label> sectionTitleLab() const = 0;
    virtual void setSectionTitleLab(std::shared_ptr<ui::Label>) = 0;
    virtual std::shared_ptr<QVCollapsableSectionHeaderEventProtocol> interactionDelegate() const = 0;
    virtual void setInteractionDelegate(std::weak_ptr<QVCollapsableSectionHeaderEventProtocol>) = 0;
    // The section shown (an object adopting QVCollapsableSectionItemProtocol).
    virtual std::shared_ptr<fnd::Object> sectionModel() const = 0;
    virtual void setSectionModel(std::shared_ptr<fnd::Object>) = 0;
    virtual bool emptySection() const = 0;
    virtual void setEmptySection(bool) = 0;
    virtual bool isSelected() const = 0;
    virtual void setIsSelected(bool) = 0;
};
