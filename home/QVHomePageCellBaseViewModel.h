#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// Base of the home list's rows: the kind of row, its place inside a run of rows of the same kind
// (which decides the spacing around cards) and its height. Main thread only.
class QVHomePageCellBaseViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVHomePageCellBaseViewModel, QVBaseViewModel,
        (readonly, std::int64_t, cellType),
        (std::int64_t, posType, setPosType),
        (std::optional<std::string>, showName, setShowName),
        (accessor, double, cellHeight, setCellHeight));

    enum CellType : std::int64_t { Other = 0, Banner = 1, Shortcut = 2, Activity = 3 };
    enum PosType : std::int64_t { Top = 0, Middle = 1, Bottom = 2, Single = 3 };

    static std::shared_ptr<QVHomePageCellBaseViewModel> create()
    {
        auto model = std::shared_ptr<QVHomePageCellBaseViewModel>(new QVHomePageCellBaseViewModel(Other));
        model->setupDefaultValues();
        return model;
    }

    // 1 banner, 2 shortcut grid, 3 activity card, 0 anything else; fixed by the class.
    std::int64_t cellType() const { return m_cellType; }

    // The row's height in points; the smallest positive double until set.
    virtual double cellHeight() const { return m_baseCellHeight; }
    virtual void setCellHeight(double height) { m_baseCellHeight = height; }

    // "Top", "Middle", "Bottom", "Single", or "" for any other value.
    std::string stringPosType() const;
    // "<class> cellHeight=<height> PosType=<position>".
    std::string description() const;

    // Hook for subclass defaults; run once when the model is made.
    virtual void setupDefaultValues() { }

protected:
    explicit QVHomePageCellBaseViewModel(std::int64_t cellType) : m_cellType(cellType) { }

    // Makes a T and runs its defaults hook.
    template<class T>
    static std::shared_ptr<T> make()
    {
        auto model = std::shared_ptr<T>(new T);
        model->setupDefaultValues();
        return model;
    }

private:
    std::int64_t m_cellType { Other };
    double m_baseCellHeight { std::numeric_limits<double>::min() };
};
