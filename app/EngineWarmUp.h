#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

// The heavy engines' warm-up (the web engine loaded and its web process started, then the script
// runtime loaded), started once, when the operator first reaches a screen from which the payment
// page or a script screen is one step away: not at start. The login screen and the four tabs run
// without the engines, and the payment page (one tap from the order list and the order detail)
// still opens on a warm engine. Every engine still loads by itself when a screen first needs it;
// the warm-up only brings that ahead.
//
// It follows the controllers' appearances (kQVViewWillAppearNotifiation, which it installs), so
// no screen does anything for it. Main thread only.
class EngineWarmUp {
public:
    // The screens whose appearance starts the warm-up, by class name: the order list (its
    // container and its pages) and the order detail, whose pay button opens the payment page; the
    // order confirmation, whose submitted order is the next bill to pay; the promotions page and
    // the settings, one tap from the coupon and store-information script screens (and the
    // promotions' web pages). Not the tabs, though their message centre is a script screen: the
    // memory of the application after login stays free of the engines.
    static const std::set<std::string>& leadingScreens();

    // The warm-up proper: web::WebView::prepareEngine, then script::Bridge::prepareRuntime, both
    // on workers (thread-safe against a screen that loads an engine meanwhile).
    static void loadEngines();

    // Starts following the appearances; `warmUp` (loadEngines when empty) runs once, on the main
    // thread, at the first appearance of a leading screen; then it stops following, as it does
    // when released.
    static std::shared_ptr<EngineWarmUp> watch(std::function<void()> warmUp = nullptr);
    ~EngineWarmUp();
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;

    bool started() const { return m_startedBy.has_value(); }
    // The class name of the screen that started it.
    const std::optional<std::string>& startedBy() const { return m_startedBy; }

private:
    explicit EngineWarmUp(std::function<void()> warmUp);
    void screenWillAppear(const std::string& name);

    std::function<void()> m_warmUp;
    std::optional<std::string> m_startedBy;
    fnd::ObserverToken m_observer { 0 };
};
