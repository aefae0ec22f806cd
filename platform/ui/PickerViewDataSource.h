#pragma once

#include <cstddef>

namespace ui {

class PickerView;

// Gives a picker its columns (components) and the number of rows in each.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;

    virtual std::ptrdiff_t numberOfComponentsInPickerView(PickerView&) = 0;
    virtual std::ptrdiff_t numberOfRowsInComponent(PickerView&, std::ptrdiff_t component) = 0;
};

}
