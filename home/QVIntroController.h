#pragma once

#include "home/QVIntroPageView.h"

#include "platform/kit/IntroPager.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

// The intro shown on the first launch: two swipeable pages over the launch overlay, each a phone
// picture with a magnifier that glides in whenever the page comes into view, and an enter
// button. Finishing (the button, or a swipe past the last page) makes the router's first root
// the window's root, which lets this screen and its overlay go.
class QVIntroController : public ui::ViewController, public kit::IntroPagerDelegate {
    CM_PROPERTIES(QVIntroController, ui::ViewController);

public:
    struct PageSpec {
        const char* titleImgName;
        const char* descImgName;
        const char* introImgName;
        gfx::Point loupeFrom;
        gfx::Point loupeTo;
    };
    // The pages, in order.
    static const std::vector<PageSpec>& pageSpecs();

    static constexpr double PageControlScale = 1.7;
    static constexpr double PageControlOffset = 14;
    static constexpr double SkipButtonOffset = 65;
    static constexpr double ShowDuration = 0.3;

    static std::shared_ptr<QVIntroController> create() { return std::shared_ptr<QVIntroController>(new QVIntroController); }
    ~QVIntroController() override;

    const std::shared_ptr<ui::ViewController>& launchController() const { return m_launchController; }
    const std::shared_ptr<kit::IntroPager>& introView() const { return m_introView; }
    const std::vector<std::shared_ptr<QVIntroPageView>>& pageViews() const { return m_pageViews; }

    void viewDidLoad() override;
    // The launch overlay (the "LaunchLoading" storyboard's first screen), its spinner stopped,
    // over this screen's whole view.
    void initLaunchLoading();
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    // kit::IntroPagerDelegate: sets the window's root to the router's bootstrap controller and
    // shows the window.
    void introDidFinish(kit::IntroPager&) override;

protected:
    QVIntroController() = default;

private:
    std::shared_ptr<ui::ViewController> m_launchController;
    std::shared_ptr<kit::IntroPager> m_introView;
    std::vector<std::shared_ptr<QVIntroPageView>> m_pageViews;
};
