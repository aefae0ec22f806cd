/*
 * The first-launch intro screen: viewDidLoad lays the launch overlay over the view, builds one
 * page view per PageSpec, wraps them in an IntroPager and shows it with an enter button. The
 * controller is the pager's delegate, and finishing the intro swaps the window's root; the
 * destructor then detaches the overlay.
 */
#include "home/QVIntroController.h"

#include "platform/foundation/Properties.h"
#include "ui/QVMainRouter.h"

CM_DEFINE_CLASS(QVIntroController)

const std::vector<QVIntroController::PageSpec>& QVIntroController::pageSpecs()
{
    // Built once, on the first call, and shared by every later call.
    static const std::vector<PageSpec> specs {
        { "IntroTitle1", "IntroDesc1", "IntroImg01", { 0, 0.4 }, { 0.41, 0.4 } },
        { "IntroTitle2", "IntroDesc2", "IntroImg02", { 0, 0.314 }, { 0.164, 0.314 } },
    };
    return specs;
}

QVIntroController::~QVIntroController()
{
    // Nothing to detach when the overlay controller was never made, for example when the
    // storyboard lookup failed.
    if (!m_launchController)
        return;
    // Only a loaded overlay view is hidden and pulled out of this screen's view; the controller is
    // detached either way.
    if (m_launchController->isViewLoaded()) {
        auto& overlay = m_launchController->view();
        overlay->setHidden(true);
        overlay->removeFromSuperview();
    }
    m_launchController->removeFromParentViewController();
    m_launchController.reset();
}

void QVIntroController::initLaunchLoading()
{
    m_launchController = QVMainRouter::rootViewControllerWithSBName("LaunchLoading");
    if (!m_launchController)
        return;
    // Stops the overlay's spinner through key-value setting.
    fnd::setValueForKey(*m_launchController, "animating", fnd::Value(false));
    auto& overlay = m_launchController->view();
    overlay->setFrame(view()->bounds());
    overlay->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(overlay);
}

void QVIntroController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    initLaunchLoading();
    view()->setBackgroundColor(gfx::Color::white());

    // Pages whose nib fails to load are skipped, so the pager may get fewer pages than pageSpecs
    // lists.
    std::vector<std::shared_ptr<kit::IntroPage>> pages;
    for (const auto& spec : pageSpecs()) {
        auto pageView = QVIntroPageView::fromNib();
        if (!pageView)
            continue;
        pageView->setTitleImgName(spec.titleImgName);
        pageView->setDescImgName(spec.descImgName);
        pageView->setIntroImgName(spec.introImgName);
        pageView->setLoupeMoveFromScalePoint(spec.loupeFrom);
        pageView->setLoupeMoveToScalePoint(spec.loupeTo);
        auto page = kit::IntroPage::pageWithCustomView(pageView);
        page->setBgColor(pageView->backgroundColor());
        // The page keeps the view as its custom view, so a strong capture here would let the
        // page's own callback keep that view alive.
        std::weak_ptr<QVIntroPageView> weakPage = pageView;
        page->setOnPageDidAppear([weakPage] {
            if (auto view = weakPage.lock())
                view->startIntro();
        });
        m_pageViews.push_back(pageView);
        pages.push_back(page);
    }

    m_introView = kit::IntroPager::create(view()->bounds(), std::move(pages));
    // Needs this controller to be owned by a shared_ptr, as create() arranges; the pager holds it
    // only weakly.
    m_introView->setDelegate(std::weak_ptr<kit::IntroPagerDelegate>(std::static_pointer_cast<QVIntroController>(shared_from_this())));
    auto& pageControl = m_introView->pageControl();
    pageControl->setTransform(gfx::AffineTransform::scaling(PageControlScale, PageControlScale));
    pageControl->setCurrentPageIndicatorTintColor(gfx::Color::black());
    pageControl->setPageIndicatorTintColor(gfx::Color::lightGray());
    m_introView->setPageControlY(PageControlOffset);
    auto enter = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 143, 29 });
    enter->setImage(gfx::Image::named("IntroEnterBtn"));
    m_introView->setSkipButton(enter);
    m_introView->setSkipButtonY(SkipButtonOffset);
    m_introView->showInView(view(), ShowDuration);
}

void QVIntroController::introDidFinish(kit::IntroPager&)
{
    auto router = QVMainRouter::shareObject();
    auto window = router->window();
    if (!window)
        return;
    window->setRootViewController(router->bootstrapViewController());
    window->makeKeyAndVisible();
}
