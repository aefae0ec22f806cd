/*
 * A process-wide list of strong manager references: adding skips null and duplicates, and removing
 * erases every entry equal to the pointer.
 */
#include "ui/AlertViewManagerStack.h"

#include <algorithm>

const std::shared_ptr<AlertViewManagerStack>& AlertViewManagerStack::shareStack()
{
    // A function-local static, built once on the first call and shared by every later caller.
    static const std::shared_ptr<AlertViewManagerStack> stack(new AlertViewManagerStack);
    return stack;
}

void AlertViewManagerStack::addManager(const std::shared_ptr<AlertViewManager>& manager)
{
    if (!manager || std::find(m_alertViewManagers.begin(), m_alertViewManagers.end(), manager) != m_alertViewManagers.end())
        return;
    m_alertViewManagers.push_back(manager);
}

void AlertViewManagerStack::removeManager(const std::shared_ptr<AlertViewManager>& manager)
{
    std::erase(m_alertViewManagers, manager);
}
