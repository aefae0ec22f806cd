#pragma once

#include "catalogue/QVFilterController.h"
#include "catalogue/QVFilterDelegate.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVPromotionActViewModel.h"
#include "catalogue/QVSearchViewModel.h"
#include "catalogue/ScanBarController.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

// The goods of one promotion activity: the activity's title as the screen title, the scan and
// search buttons, a header with the filter path and the filter button, and the paged goods list
// with the filter panel over it. Opened with a ready activity-scoped search model (the home
// pages), or with only `activityId` (the app path "cratemill://activity/<id>"): then a grey cover
// with a spinner stays until the activity has loaded; a failure shows the reload view on the
// cover, or, for code 41001, a failure toast only. Searching by text or code inside the activity
// opens a search screen above this one. Scene "QVExtendSearchController" of "Search". Main
// thread only.
class QVExtendSearchController : public QVBaseViewController, public ScanBarControllerDelegate, public QVFilterDelegate {
    CM_PROPERTIES(QVExtendSearchController, QVBaseViewController,
        (std::int64_t, activityId, setActivityId),
        (std::shared_ptr<QVPromotionActViewModel>, actViewModel, setActViewModel));

public:
    static constexpr const char* ReloadTitle = "请求异常，重新加载试试吧!";
    // The activity error whose description is shown as a toast, with no reload.
    static constexpr std::int64_t ToastErrorCode = 41001;

    static std::shared_ptr<QVExtendSearchController> create();
    ~QVExtendSearchController() override;

    std::shared_ptr<QVSearchViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVSearchViewModel>(QVBaseViewController::viewModel());
    }
    using QVBaseViewController::setViewModel;
    void setViewModel(std::shared_ptr<QVSearchViewModel> model) { QVBaseViewController::setViewModel(std::move(model)); }

    // Outlets, connected by the scene. resultLab is left as the scene made it.
    std::shared_ptr<ui::Constraint> topLayoutCons() const { return m_topLayoutCons.lock(); }
    void setTopLayoutCons(const std::shared_ptr<ui::Constraint>& c) { m_topLayoutCons = c; }
    std::shared_ptr<ui::Button> scanBtn() const { return m_scanBtn.lock(); }
    void setScanBtn(const std::shared_ptr<ui::Button>& b) { m_scanBtn = b; }
    std::shared_ptr<ui::Button> searchBtn() const { return m_searchBtn.lock(); }
    void setSearchBtn(const std::shared_ptr<ui::Button>& b) { m_searchBtn = b; }
    std::shared_ptr<ui::Button> filterBtn() const { return m_filterBtn.lock(); }
    void setFilterBtn(const std::shared_ptr<ui::Button>& b) { m_filterBtn = b; }
    std::shared_ptr<ui::Button> filterPathBtn() const { return m_filterPathBtn.lock(); }
    void setFilterPathBtn(const std::shared_ptr<ui::Button>& b) { m_filterPathBtn = b; }
    std::shared_ptr<ui::Label> resultLab() const { return m_resultLab.lock(); }
    void setResultLab(const std::shared_ptr<ui::Label>& l) { m_resultLab = l; }
    std::shared_ptr<ui::View> containerView() const { return m_containerView.lock(); }
    void setContainerView(const std::shared_ptr<ui::View>& v) { m_containerView = v; }

    // The loading cover of the app-path case and its parts (null until the fetch starts).
    const std::shared_ptr<ui::View>& loadActView() const { return m_loadActView; }
    const std::shared_ptr<kit::CircleProgressView>& loadActProgress() const { return m_loadActProgress; }
    const std::shared_ptr<ui::View>& reloadActView() const { return m_reloadActView; }

    const std::shared_ptr<QVProductListController>& listController() const { return m_listController; }
    const std::shared_ptr<QVFilterController>& filterController() const { return m_filterController; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initListController();
    void initFilterController();
    // The app-path case: covers the screen and loads the activity of `activityId`.
    void fetchActData();
    // The title, the "Activity" event and the filter bindings.
    void bindViewModel() override;
    void bindUI() { }

    // The search button: a search screen for this activity with the keyboard up.
    void onSearchAction();
    void onScanAction();
    // A search screen for this activity that searches the code at once; this list stays as it is.
    void onScanBarControllerRecognizeCode(const std::string& code) override;
    void onFilterAction(const std::shared_ptr<QVFilterController>& filterController) override;
    void onFilterBtnClick();
    // Always clears the chosen brand, series and spec and loads the first page.
    void onCancelFilterAction();

protected:
    QVExtendSearchController() = default;

private:
    void activityLoaded();
    void activityFailed(const fnd::Error& error);
    void pushSearchController(const std::string& code, bool onlyCode);
    void reloadFirstPage();

    std::weak_ptr<ui::Constraint> m_topLayoutCons;
    std::weak_ptr<ui::Button> m_scanBtn;
    std::weak_ptr<ui::Button> m_searchBtn;
    std::weak_ptr<ui::Button> m_filterBtn;
    std::weak_ptr<ui::Button> m_filterPathBtn;
    std::weak_ptr<ui::Label> m_resultLab;
    std::weak_ptr<ui::View> m_containerView;
    std::shared_ptr<ui::View> m_loadActView;
    std::shared_ptr<kit::CircleProgressView> m_loadActProgress;
    std::shared_ptr<ui::View> m_reloadActView;
    std::shared_ptr<QVProductListController> m_listController;
    std::shared_ptr<QVFilterController> m_filterController;
    bool m_appeared { false };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
