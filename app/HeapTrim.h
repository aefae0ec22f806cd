#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>

// Hands the heap's free pages back to the system once the screens have settled. Building a
// screen and dropping the one it replaces (the login screen for the tabs, a closed list) leaves
// free memory scattered through malloc's arenas, which malloc keeps resident (it gives back only
// the free space at an arena's top). A quiet moment after the last screen appeared, the free
// pages inside the arenas are returned (malloc_trim); nothing in use moves.
//
// It follows the controllers' appearances (kQVViewWillAppearNotifiation, which it installs).
// Main thread only; the delay runs on dispatch::Clock.
class HeapTrim : public std::enable_shared_from_this<HeapTrim> {
public:
    // Seconds without a new screen before the trim.
    static constexpr double QuietDelay = 2.0;

    // Starts following the appearances; `trim` (malloc_trim when empty) runs once per quiet
    // moment after one or more screens appeared. It stops when released.
    static std::shared_ptr<HeapTrim> watch(std::function<void()> trim = nullptr);
    ~HeapTrim();
    HeapTrim(const HeapTrim&) = delete;
    HeapTrim& operator=(const HeapTrim&) = delete;

private:
    explicit HeapTrim(std::function<void()> trim);
    void screenWillAppear();

    std::function<void()> m_trim;
    fnd::ObserverToken m_observer { 0 };
    dispatch::TimerId m_pending { 0 };
};
