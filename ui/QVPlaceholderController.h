#pragma once

#include "core/QVBaseViewController.h"

#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A screen that stands in for one that is not built yet: a white page that shows its title in
// the middle, so that every route and tab opens something. Subclasses declare the properties
// their openers set.
class QVPlaceholderController : public QVBaseViewController {
    CM_PROPERTIES(QVPlaceholderController, QVBaseViewController);

public:
    // The label in the middle of the view (null before the view loads).
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    explicit QVPlaceholderController(std::string title);

private:
    std::shared_ptr<ui::Label> m_titleLabel;
};
