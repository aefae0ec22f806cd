#pragma once

#include <memory>

class QVFilterController;

// The screen that hosts the filter panel: told of each choice once it is written into the
// panel's filter data (the host then closes the panel and reloads its goods).
class QVFilterDelegate {
public:
    virtual ~QVFilterDelegate() = default;

    virtual void onFilterAction(const std::shared_ptr<QVFilterController>& filterController) = 0;
};
