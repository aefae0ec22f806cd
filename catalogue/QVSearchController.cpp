/*
 * The goods search screen's lifecycle and actions. At load it makes sure a search model exists,
 * puts the search bar in the navigation bar, embeds the product list and binds the model's
 * signals; the filter panel is embedded only at the first viewDidAppear. The text, barcode and
 * filter actions all end by setting the model's offset to 0 and executing fetchProductsCMD with 0;
 * startSearch also clears the filter choices and sets the text and onlyCode first. Every
 * subscription goes into m_bindings, which the destructor disposes.
 */
#include "catalogue/QVSearchController.h"

#include "catalogue/QVSearchScreenSupport.h"
#include "catalogue/QVSearchTextTrimming.h"
#include "platform/kit/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/QVHelper.h"
#include "ui/UINavigationBar+Appearance.h"

CM_DEFINE_CLASS(QVSearchController)

std::shared_ptr<QVSearchController> QVSearchController::create()
{
    return std::shared_ptr<QVSearchController>(new QVSearchController);
}

QVSearchController::~QVSearchController()
{
    // Ends the subscriptions made here and in embedFilterPanel, so none of them runs after the
    // screen has gone.
    m_bindings->dispose();
}

void QVSearchController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (auto top = topLayoutCons())
        top->setConstant(0);
    // initSearchBar and bindViewModel read the model without checking it, so a model has to exist
    // before them.
    if (!viewModel())
        setViewModel(QVSearchViewModel::create());
    // The bar must exist before bindViewModel, whose text binding captures m_searchBar weakly; a
    // null bar at that point would never receive the model's text.
    initSearchBar();
    initListController();
    bindViewModel();
    bindUI();
    if (focusSearchFieldWhenViewDidLoad())
        m_focusPending = !m_searchBar->becomeFirstResponder();
    searchscreen::mirrorImageAfterTitle(filterPathBtn());
}

void QVSearchController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        hideBottomHairline(navigation->navigationBar());
}

void QVSearchController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    if (m_focusPending) {
        // The view was not in a window yet when it loaded.
        m_focusPending = false;
        m_searchBar->becomeFirstResponder();
    }
    // Later appearances return here, so only one filter panel is ever embedded.
    if (m_appeared)
        return;
    m_appeared = true;
    initFilterController();
}

void QVSearchController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        showBottomHairline(navigation->navigationBar());
}

void QVSearchController::initSearchBar()
{
    auto model = viewModel();
    m_searchBar = ui::SearchBar::create({ 0, 0, 0, 20 });
    m_searchBar->setPlaceholder(model->searchPlaceholder());
    m_searchBar->setText(model->searchText());
    m_searchBar->sizeToFit();
    // As wide as the screen: the navigation bar narrows it to the room between its items.
    if (m_searchBar->frame().width() <= 0)
        m_searchBar->setFrame({ 0, 0, ui::Screen::mainScreen().bounds().width(), m_searchBar->frame().height() });
    m_searchBar->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(sharedController()));
    m_searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    navigationItem()->setTitleView(m_searchBar);
}

void QVSearchController::initListController()
{
    // The list searches at once on load only when the bar is not going to take the keyboard.
    m_listController = searchscreen::embedList(*this, containerView(), viewModel(), !focusSearchFieldWhenViewDidLoad());
}

void QVSearchController::initFilterController()
{
    auto model = viewModel();
    m_filterController = searchscreen::embedFilterPanel(*this, containerView(), model->filterViewModel(),
        std::dynamic_pointer_cast<QVFilterDelegate>(sharedController()), scanBtn(), filterBtn(), m_bindings);
}

void QVSearchController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    std::weak_ptr<ui::SearchBar> weakBar = m_searchBar;
    m_bindings->add(model->searchTextSignal().subscribeNext([weakBar](const std::string& text) {
        if (auto bar = weakBar.lock())
            bar->setText(text);
    }));
    searchscreen::bindFilterButtons(model, filterBtn(), filterPathBtn(), view(), m_bindings);
}

void QVSearchController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    auto text = trimmingSearchText(bar.text());
    // For example "   " trims to "", so the bar is emptied and neither a search nor an analytics
    // event follows.
    if (text.empty()) {
        bar.setText("");
        return;
    }
    startSearch(text, false);
    kit::Analytics::sharedInstance().logSearch(text);
}

void QVSearchController::onScanAction()
{
    QVHelper::presentScanBarController(sharedController());
}

void QVSearchController::onScanBarControllerRecognizeCode(const std::string& code)
{
    // onlyCode true marks the barcode search; the search button passes false.
    startSearch(code, true);
}

void QVSearchController::startSearch(const std::string& text, bool onlyCode)
{
    auto model = viewModel();
    if (!model)
        return;
    // The choices are cleared and the panel closed before the text is set and the fetch starts, so
    // the new search runs with no brand, series or spec.
    if (auto filter = model->filterViewModel())
        searchscreen::clearFilterChoices(*filter);
    closeFilterPanel();
    model->setSearchText(text);
    model->setOffset(0);
    model->setOnlyCode(onlyCode);
    // Offset 0 with execute(0) loads the first page.
    model->fetchProductsCMD()->execute(0);
}

void QVSearchController::closeFilterPanel()
{
    if (m_filterController)
        m_filterController->closeFilterView(true);
}

void QVSearchController::onFilterAction(const std::shared_ptr<QVFilterController>&)
{
    closeFilterPanel();
    auto model = viewModel();
    if (!model)
        return;
    model->setOffset(0);
    model->fetchProductsCMD()->execute(0);
}

void QVSearchController::onFilterBtnClick()
{
    if (!m_filterController)
        return;
    // The button toggles: an open panel only closes.
    if (m_filterController->isOpened()) {
        m_filterController->closeFilterView(true);
        return;
    }
    if (m_searchBar)
        m_searchBar->endEditing(true);
    m_filterController->openFilterView(true);
}

void QVSearchController::onCancelFilterAction()
{
    auto model = viewModel();
    if (!model)
        return;
    auto filter = model->filterViewModel();
    if (!filter)
        return;
    auto brandName = filter->brandName();
    // For example on a brand page with brand "A", no search text and filter path "A", the tap does
    // nothing; with any search text, or a path other than "A", the choices are cleared and the
    // first page loads.
    if (brandName && !brandName->empty() && model->searchText().empty() && filter->filterPath() == *brandName)
        return;
    searchscreen::clearFilterChoices(*filter);
    closeFilterPanel();
    model->setOffset(0);
    model->fetchProductsCMD()->execute(0);
}
