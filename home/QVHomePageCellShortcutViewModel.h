#pragma once

#include "home/QVHomePageCellBaseViewModel.h"
#include "home/QVHomePageShortcutViewModel.h"

#include <memory>
#include <vector>

// A shortcut grid row: one row of four tiles (90 high) for up to four shortcuts, two rows (159)
// from five on.
class QVHomePageCellShortcutViewModel : public QVHomePageCellBaseViewModel {
public:
    using Shortcuts = std::vector<std::shared_ptr<QVHomePageShortcutViewModel>>;
    CM_PROPERTIES(QVHomePageCellShortcutViewModel, QVHomePageCellBaseViewModel,
        (accessor, Shortcuts, content, setContent),
        (accessor, double, cellHeight, setCellHeight));

    static constexpr double OneRowHeight = 90;
    static constexpr double TwoRowsHeight = 159;

    static std::shared_ptr<QVHomePageCellShortcutViewModel> create() { return make<QVHomePageCellShortcutViewModel>(); }

    const Shortcuts& content() const { return m_content; }
    // A different array sets the height from its count.
    void setContent(Shortcuts);

    double cellHeight() const override { return m_cellHeight; }
    void setCellHeight(double height) override { m_cellHeight = height; }

    // cellHeight 90.
    void setupDefaultValues() override;

protected:
    QVHomePageCellShortcutViewModel() : QVHomePageCellBaseViewModel(Shortcut) { }
    friend class QVHomePageCellBaseViewModel;

private:
    Shortcuts m_content;
    double m_cellHeight { 0 };
};
