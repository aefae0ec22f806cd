#pragma once

#include <cstdint>

// Told by a NumberView each time its number changes, from a button, from typing or from code.
class NumberViewDelegate {
public:
    virtual ~NumberViewDelegate() = default;
    virtual void onNumberChange(std::int64_t number) = 0;
};
