#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {

class PickerView;
class View;

// Titles or views of a picker's rows, sizes, and the user's choices. Every method is optional;
// a view (when given) is shown instead of the title.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;

    virtual std::optional<std::string> titleForRow(PickerView&, std::ptrdiff_t row, std::ptrdiff_t component)
    {
        (void)row;
        (void)component;
        return std::nullopt;
    }
    // `reusingView` is the view shown for that row before a reload, if any.
    virtual std::shared_ptr<View> viewForRow(PickerView&, std::ptrdiff_t row, std::ptrdiff_t component, const std::shared_ptr<View>& reusingView)
    {
        (void)row;
        (void)component;
        (void)reusingView;
        return nullptr;
    }
    virtual std::optional<double> rowHeightForComponent(PickerView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<double> widthForComponent(PickerView&, std::ptrdiff_t) { return std::nullopt; }
    // The user turned a column to a row (not sent for selectRow).
    virtual void didSelectRow(PickerView&, std::ptrdiff_t row, std::ptrdiff_t component)
    {
        (void)row;
        (void)component;
    }
};

}
