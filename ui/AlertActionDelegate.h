#pragma once

// Told by an action after its handler has run (the manager that shows the action).
class AlertActionDelegate {
public:
    virtual ~AlertActionDelegate() = default;
    virtual void onActionActed() = 0;
};
