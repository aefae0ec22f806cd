#pragma once

#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ScrollView.h"

#include <vector>

namespace ui {

// Columns of rows turned like wheels: each column is a vertical scroll view whose selection
// band is the middle row. A drag ends on a whole row, and the delegate hears didSelectRow once
// the column stops there; selectRow moves a column from code without telling the delegate.
// Without data the picker shows nothing, and selectedRowInComponent answers -1.
class PickerView : public View {
public:
    static constexpr double DefaultRowHeight = 32;
    static constexpr double DefaultHeight = 216;

    static std::shared_ptr<PickerView> create(const gfx::Rect& frame = { 0, 0, 320, DefaultHeight });
    ~PickerView() override;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource>);
    std::shared_ptr<PickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate>);

    std::ptrdiff_t numberOfComponents();
    std::ptrdiff_t numberOfRowsInComponent(std::ptrdiff_t component);
    double rowHeightForComponent(std::ptrdiff_t component);

    void reloadAllComponents();
    // Keeps the selection when the row still exists, else the last row.
    void reloadComponent(std::ptrdiff_t component);
    void selectRow(std::ptrdiff_t row, std::ptrdiff_t component, bool animated);
    std::ptrdiff_t selectedRowInComponent(std::ptrdiff_t component);
    // The title or view shown for a row.
    std::shared_ptr<View> viewForRow(std::ptrdiff_t row, std::ptrdiff_t component);
    // The column's wheel (tests drag it).
    std::shared_ptr<ScrollView> scrollViewForComponent(std::ptrdiff_t component);

    void layoutSubviews() override;

protected:
    PickerView() = default;
    friend class View;
    void didCreate() override;

private:
    class Wheel;
    struct Column {
        std::shared_ptr<ScrollView> scroll;
        std::shared_ptr<Wheel> wheel;
        std::vector<std::shared_ptr<View>> rows;
        double rowHeight { DefaultRowHeight };
        std::ptrdiff_t selected { 0 };
    };
    void ensureLoaded();
    void buildColumn(std::ptrdiff_t component);
    void layoutColumns();
    void wheelStopped(std::ptrdiff_t component);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<Column> m_columns;
    bool m_needsReload { true };
    std::shared_ptr<View> m_selectionBand;
};

}
