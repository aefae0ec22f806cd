#pragma once

#include "catalogue/QVPromotionActViewModel.h"
#include "home/QVHomePageCellBaseViewModel.h"

#include <memory>

// An activity card row. Its height is computed on the first read from the screen width: the
// cover (600 : 288) over a 57-point footer, plus the card's spacing (twice posOffset at the top
// or alone in its run, once in the middle or at the bottom).
class QVHomePageCellActivityViewModel : public QVHomePageCellBaseViewModel {
public:
    CM_PROPERTIES(QVHomePageCellActivityViewModel, QVHomePageCellBaseViewModel,
        (std::shared_ptr<QVPromotionActViewModel>, content, setContent),
        (accessor, double, cellHeight, setCellHeight),
        (double, posOffset, setPosOffset));

    static constexpr double FooterHeight = 57;
    static constexpr double CoverAspect = 288.0 / 600.0;

    static std::shared_ptr<QVHomePageCellActivityViewModel> create() { return make<QVHomePageCellActivityViewModel>(); }

    double cellHeight() const override;
    void setCellHeight(double height) override { m_cellHeight = height; }

    // posOffset 10.
    void setupDefaultValues() override;

protected:
    QVHomePageCellActivityViewModel() : QVHomePageCellBaseViewModel(Activity) { }
    friend class QVHomePageCellBaseViewModel;

private:
    mutable double m_cellHeight { 0 };
};
