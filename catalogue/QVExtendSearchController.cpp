/*
 * Shows the goods of one promotion activity, either from a search model set before the view loads
 * or, when only activityId is known, by first fetching the activity behind a full-screen loading
 * cover. In the model case viewDidLoad builds and binds the list, and the filter panel is embedded
 * on the first viewDidAppear. In the fetch case activityLoaded builds the model from the fetched
 * activity and then runs the same steps, filter panel included, at once. Every subscription goes
 * into m_bindings, which the destructor disposes. Search and scan push a separate search screen
 * for the same activity, while the filter actions close the panel and reload page zero.
 */
#include "catalogue/QVExtendSearchController.h"

#include "catalogue/QVSearchController.h"
#include "catalogue/QVSearchScreenSupport.h"
#include "platform/kit/Analytics.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UINavigationBar+Appearance.h"

CM_DEFINE_CLASS(QVExtendSearchController)

std::shared_ptr<QVExtendSearchController> QVExtendSearchController::create()
{
    // The constructor is protected, so this factory is the only way to make an instance, and it
    // always hands it out already owned by a shared_ptr.
    return std::shared_ptr<QVExtendSearchController>(new QVExtendSearchController);
}

QVExtendSearchController::~QVExtendSearchController()
{
    // Ends every subscription collected in m_bindings, so no signal callback added here runs after
    // the controller is gone.
    m_bindings->dispose();
}

void QVExtendSearchController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The top constraint is a weak outlet, so a scene without it is simply skipped.
    if (auto top = topLayoutCons())
        top->setConstant(0);
    // With a model the screen is ready now; without one, only activityId is known, and
    // activityLoaded later performs these same three steps.
    if (viewModel()) {
        initListController();
        bindViewModel();
        bindUI();
    } else {
        fetchActData();
    }
    // Runs on both paths, whether or not the model exists yet.
    searchscreen::mirrorImageAfterTitle(filterPathBtn());
}

void QVExtendSearchController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        hideBottomHairline(navigation->navigationBar());
}

void QVExtendSearchController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    // viewDidAppear fires again each time a pushed search screen is popped, so m_appeared limits
    // the filter setup to the first appearance.
    if (m_appeared)
        return;
    m_appeared = true;
    // On the fetch path the model may still be missing here. activityLoaded then creates the
    // panel, and the null check keeps it from being made twice.
    if (!m_filterController && viewModel())
        initFilterController();
}

void QVExtendSearchController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    // Restores the hairline hidden in viewWillAppear, so other screens on the same navigation bar
    // keep it.
    if (auto navigation = navigationController())
        showBottomHairline(navigation->navigationBar());
}

void QVExtendSearchController::initListController()
{
    m_listController = searchscreen::embedList(*this, containerView(), viewModel(), true);
}

void QVExtendSearchController::initFilterController()
{
    auto model = viewModel();
    if (!model)
        return;
    // This controller is handed over as the QVFilterDelegate, so the panel's filter choice comes
    // back through onFilterAction below.
    m_filterController = searchscreen::embedFilterPanel(*this, containerView(), model->filterViewModel(),
        std::dynamic_pointer_cast<QVFilterDelegate>(sharedController()), scanBtn(), filterBtn(), m_bindings);
}

void QVExtendSearchController::fetchActData()
{
    // The new activity model is stored through setActViewModel; activityLoaded reads it back
    // through actViewModel to build the search model.
    auto activity = QVPromotionActViewModel::create();
    activity->setActivityId(activityId());
    setActViewModel(activity);

    auto& root = view();
    m_loadActView = ui::View::create(root->bounds());
    m_loadActView->setBackgroundColor(C2());
    root->addSubview(m_loadActView);
    m_loadActView->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    m_loadActProgress = kit::CircleProgressView::create();
    m_loadActProgress->setRadius(20);
    m_loadActProgress->setHidesWhenStopped(true);
    m_loadActView->addSubview(m_loadActProgress);
    m_loadActProgress->makeConstraints([](ui::ConstraintMaker& m) {
        m.center.equalToSuperview();
        m.width.equalTo(40);
        m.height.equalTo(40);
    });

    // The reload view stays hidden until activityFailed reveals it.
    m_reloadActView = ui::View::create();
    m_reloadActView->setHidden(true);
    m_loadActView->addSubview(m_reloadActView);
    m_reloadActView->makeConstraints([](ui::ConstraintMaker& m) {
        m.center.equalToSuperview();
        m.width.equalTo(140);
        m.height.equalTo(140);
    });
    auto command = activity->fetchActCMD();
    // The reload button's handler holds the command only weakly, so the button does not extend the
    // command's life.
    std::weak_ptr<QVPromotionActViewModel::FetchCommand> weakCommand = command;
    if (auto reload = QVHelper::createReloadViewOnSuperView(m_reloadActView, "Failure", ReloadTitle)) {
        reload->addTarget(weak_from_this(), [weakCommand](ui::Control&) {
            if (auto command = weakCommand.lock())
                command->execute(fnd::Value());
        }, ui::ControlEventTouchUpInside);
    }

    // Each closure below lives in m_bindings, which this controller owns, so it captures the
    // controller weakly to avoid an ownership cycle.
    std::weak_ptr<QVExtendSearchController> weak = std::static_pointer_cast<QVExtendSearchController>(sharedController());
    // Fires once at the start of each execution, including the ones triggered by the reload
    // button, and swaps the reload view for the spinner.
    m_bindings->add(command->executionSignals().subscribeNext([weak](const rx::Signal<fnd::Value>&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_reloadActView->setHidden(true);
        self->m_loadActProgress->startAnimating();
    }));
    // The flattened stream delivers the values of every execution, so a successful reload also
    // reaches activityLoaded.
    m_bindings->add(command->executionSignals().flatten().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->activityLoaded();
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->activityFailed(error);
    }));
    // Executed only after all three subscriptions exist, so the first run's start, value and error
    // are all observed.
    command->execute(fnd::Value());
}

void QVExtendSearchController::activityLoaded()
{
    m_loadActProgress->stopAnimating();
    // A later successful load finds the model already set and stops after hiding the cover, so the
    // list and bindings are built only once.
    m_loadActView->setHidden(true);
    // The activity's copies in the goods share its Command: a later refresh through one of them
    // changes nothing here.
    if (viewModel())
        return;
    setViewModel(QVSearchViewModel::initWithPromotionAct(actViewModel()));
    initListController();
    bindViewModel();
    bindUI();
    // Made directly here because the first viewDidAppear may already have passed while the model
    // was still missing.
    initFilterController();
}

void QVExtendSearchController::activityFailed(const fnd::Error& error)
{
    m_loadActProgress->stopAnimating();
    // Once a model exists, an error only stops the spinner.
    if (viewModel())
        return;
    // For ToastErrorCode the cover stays up with the spinner stopped and no reload view, so the
    // user gets no retry on this screen.
    if (error.code() == ToastErrorCode) {
        Toast::error(error.localizedDescription());
        return;
    }
    QVHelper::animateShowingView(m_reloadActView);
}

void QVExtendSearchController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    auto activity = model->actViewModel();
    // The title is empty when there is no activity or it has no title; that same value is logged
    // with the event.
    std::string title = activity ? activity->title().value_or("") : std::string();
    setTitle(title);
    kit::Analytics::sharedInstance().logCustomEvent("Activity",
        fnd::Value::dictionary({ { "供应商", activity ? activity->agentName() : std::string() }, { "活动", title } }));
    searchscreen::bindFilterButtons(model, filterBtn(), filterPathBtn(), view(), m_bindings);
}

void QVExtendSearchController::onSearchAction()
{
    auto model = viewModel();
    if (!model)
        return;
    // An empty code with onlyCode false opens the search screen with the keyboard up.
    pushSearchController("", false);
}

void QVExtendSearchController::onScanAction()
{
    QVHelper::presentScanBarController(sharedController());
}

void QVExtendSearchController::onScanBarControllerRecognizeCode(const std::string& code)
{
    if (!viewModel())
        return;
    pushSearchController(code, true);
}

void QVExtendSearchController::pushSearchController(const std::string& code, bool onlyCode)
{
    auto model = viewModel();
    // Builds a fresh model from the same activity instead of reusing this one. The caller must
    // have checked that viewModel() is set, because it is dereferenced here without a check.
    auto search = QVSearchViewModel::initWithPromotionAct(model->actViewModel());
    search->setSearchPlaceholder(model->searchPlaceholder());
    if (onlyCode) {
        search->setSearchText(code);
        search->setOnlyCode(true);
    }
    // If the "Search" scene yields no controller, nothing is pushed.
    auto controller = QVBaseViewController::controllerWithViewModel<QVSearchController>(search, "Search");
    if (!controller)
        return;
    // Typing first, or the scanned code at once.
    controller->setFocusSearchFieldWhenViewDidLoad(!onlyCode);
    if (auto navigation = navigationController())
        navigation->pushViewController(controller, true);
}

void QVExtendSearchController::onFilterAction(const std::shared_ptr<QVFilterController>&)
{
    if (m_filterController)
        m_filterController->closeFilterView(true);
    reloadFirstPage();
}

void QVExtendSearchController::onFilterBtnClick()
{
    if (!m_filterController)
        return;
    // The filter button toggles the panel; it does nothing until initFilterController has run.
    if (m_filterController->isOpened())
        m_filterController->closeFilterView(true);
    else
        m_filterController->openFilterView(true);
}

void QVExtendSearchController::onCancelFilterAction()
{
    auto model = viewModel();
    if (!model)
        return;
    if (auto filter = model->filterViewModel())
        searchscreen::clearFilterChoices(*filter);
    if (m_filterController)
        m_filterController->closeFilterView(true);
    reloadFirstPage();
}

void QVExtendSearchController::reloadFirstPage()
{
    auto model = viewModel();
    if (!model)
        return;
    // Resets the offset and runs the fetch for page 0, so the list starts again from its first
    // page.
    model->setOffset(0);
    model->fetchProductsCMD()->execute(0);
}
