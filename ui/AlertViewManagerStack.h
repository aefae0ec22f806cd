#pragma once

#include <memory>
#include <vector>

class AlertViewManager;

// Keeps alive the managers of alerts that nothing else holds until one of their buttons is
// tapped. One per process.
class AlertViewManagerStack {
public:
    static const std::shared_ptr<AlertViewManagerStack>& shareStack();

    const std::vector<std::shared_ptr<AlertViewManager>>& alertViewManagers() const { return m_alertViewManagers; }
    // Appends the manager unless it is there already.
    void addManager(const std::shared_ptr<AlertViewManager>&);
    void removeManager(const std::shared_ptr<AlertViewManager>&);

private:
    AlertViewManagerStack() = default;
    std::vector<std::shared_ptr<AlertViewManager>> m_alertViewManagers;
};
