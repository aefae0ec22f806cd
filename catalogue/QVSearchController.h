#pragma once

#include "catalogue/QVFilterController.h"
#include "catalogue/QVFilterDelegate.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVSearchViewModel.h"
#include "catalogue/ScanBarController.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"

#include <memory>
#include <string>

// The goods search screen: the search bar in the navigation bar, the scan button beside it, a
// header with the filter path and the filter button, and below it the paged goods list with the
// filter panel that slides down over it. It runs a text search, a barcode search, the goods of
// one category brand or a search inside one activity, as its search model is scoped; every new
// search reuses the model and starts again from the first page with no filter chosen. Scene
// "QVSearchController" of "Search". Main thread only.
class QVSearchController : public QVBaseViewController,
                           public ui::SearchBarDelegate,
                           public ScanBarControllerDelegate,
                           public QVFilterDelegate {
    CM_PROPERTIES(QVSearchController, QVBaseViewController,
        (bool, focusSearchFieldWhenViewDidLoad, setFocusSearchFieldWhenViewDidLoad));

public:
    static std::shared_ptr<QVSearchController> create();
    ~QVSearchController() override;

    // Set by the caller before the screen loads, else a plain text search made at load.
    std::shared_ptr<QVSearchViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVSearchViewModel>(QVBaseViewController::viewModel());
    }
    using QVBaseViewController::setViewModel;
    void setViewModel(std::shared_ptr<QVSearchViewModel> model) { QVBaseViewController::setViewModel(std::move(model)); }

    const std::shared_ptr<ui::SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<QVProductListController>& listController() const { return m_listController; }
    const std::shared_ptr<QVFilterController>& filterController() const { return m_filterController; }

    // Outlets, connected by the scene. headerView and resultLab are left as the scene made them.
    std::shared_ptr<ui::Constraint> topLayoutCons() const { return m_topLayoutCons.lock(); }
    void setTopLayoutCons(const std::shared_ptr<ui::Constraint>& c) { m_topLayoutCons = c; }
    std::shared_ptr<ui::Button> scanBtn() const { return m_scanBtn.lock(); }
    void setScanBtn(const std::shared_ptr<ui::Button>& b) { m_scanBtn = b; }
    std::shared_ptr<ui::Button> filterBtn() const { return m_filterBtn.lock(); }
    void setFilterBtn(const std::shared_ptr<ui::Button>& b) { m_filterBtn = b; }
    std::shared_ptr<ui::Button> filterPathBtn() const { return m_filterPathBtn.lock(); }
    void setFilterPathBtn(const std::shared_ptr<ui::Button>& b) { m_filterPathBtn = b; }
    std::shared_ptr<ui::View> headerView() const { return m_headerView.lock(); }
    void setHeaderView(const std::shared_ptr<ui::View>& v) { m_headerView = v; }
    std::shared_ptr<ui::Label> resultLab() const { return m_resultLab.lock(); }
    void setResultLab(const std::shared_ptr<ui::Label>& l) { m_resultLab = l; }
    std::shared_ptr<ui::View> containerView() const { return m_containerView.lock(); }
    void setContainerView(const std::shared_ptr<ui::View>& v) { m_containerView = v; }

    // The search bar, the list (searching at once unless the search bar is to take the keyboard)
    // and the bindings. The filter panel is made at the first appearance, when the container has
    // its final size.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initSearchBar();
    void initListController();
    void initFilterController();
    void bindViewModel() override;
    void bindUI() { }

    // A new text search with the bar's trimmed text; only blanks empty the bar and search nothing.
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    // The scan button: the barcode scanner, with this screen as its delegate.
    void onScanAction();
    // A new barcode search with the code, in the model's own scope.
    void onScanBarControllerRecognizeCode(const std::string& code) override;
    // A choice in the panel: the panel closes and the first page loads again.
    void onFilterAction(const std::shared_ptr<QVFilterController>& filterController) override;
    // The filter button: closes an open panel, else ends editing and opens it.
    void onFilterBtnClick();
    // The filter path button: clears the chosen brand, series and spec and loads the first page,
    // except on a brand page without text whose path is only its own brand.
    void onCancelFilterAction();

protected:
    QVSearchController() = default;

private:
    // Empties the filter choices, closes the panel and loads the first page for the text.
    void startSearch(const std::string& text, bool onlyCode);
    void closeFilterPanel();

    std::shared_ptr<ui::SearchBar> m_searchBar;
    std::shared_ptr<QVProductListController> m_listController;
    std::shared_ptr<QVFilterController> m_filterController;
    std::weak_ptr<ui::Constraint> m_topLayoutCons;
    std::weak_ptr<ui::Button> m_scanBtn;
    std::weak_ptr<ui::Button> m_filterBtn;
    std::weak_ptr<ui::Button> m_filterPathBtn;
    std::weak_ptr<ui::View> m_headerView;
    std::weak_ptr<ui::Label> m_resultLab;
    std::weak_ptr<ui::View> m_containerView;
    bool m_appeared { false };
    bool m_focusPending { false };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
