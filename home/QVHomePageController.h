#pragma once

#include "core/QVBaseViewController.h"
#include "home/QVHomePageCellDelegate.h"
#include "home/QVHomePageShortcutViewModel.h"
#include "home/QVHomePageTableView.h"
#include "home/QVHomePageViewModel.h"
#include "home/QVMsgViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "ui/MessageBadge.h"
#include "ui/QVRefreshView.h"

#include <functional>
#include <memory>
#include <string>

// The home page, the root of the first tab ("QVHomePageNavigationController" of "Home"): the
// server's home list in one table under a search strip that takes colour as the list scrolls,
// the head banner carousel as the table's header, shortcut grids, banners and activity cards as
// rows. It reloads on pull-down, on its reload button, when the network comes back after a
// failure, after a supplier was bound and whenever a store signs in; it counts the cards'
// remaining time down once a minute while shown; it badges the message button and the
// activity-reminder shortcut; banners, shortcuts, cards, the search field and the message button
// open their screens. Web paths open only as https addresses.
class QVHomePageController : public QVBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::TextFieldDelegate,
                             public QVHomePageCellDelegate {
    CM_PROPERTIES(QVHomePageController, QVBaseViewController, (accessor, bool, isAppearView, setIsAppearView));

public:
    static constexpr const char* ActivityRemindPath = "cratemill://message/activity";
    static constexpr dispatch::TimeInterval RefreshInterval = 60;
    static constexpr const char* RefreshSchedulerLabel = "com.cratemill.home.refreshActExpires";

    static std::shared_ptr<QVHomePageController> create();
    ~QVHomePageController() override;

    // The registry's unread-message model, which lives above this screen; the shell wires it at
    // start-up. Without it the badge stays off and no check runs.
    static void setMessageModel(std::function<std::shared_ptr<QVMsgViewModel>()>);

    std::shared_ptr<QVHomePageViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVHomePageViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::View> searchView() const { return m_searchView.lock(); }
    void setSearchView(const std::shared_ptr<ui::View>& v) { m_searchView = v; }
    std::shared_ptr<ui::TextField> searchTF() const { return m_searchTF.lock(); }
    void setSearchTF(const std::shared_ptr<ui::TextField>&);
    std::shared_ptr<ui::Button> msgBtn() const { return m_msgBtn.lock(); }
    void setMsgBtn(const std::shared_ptr<ui::Button>& v) { m_msgBtn = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<QVHomePageTableView> homeTableView() const { return m_homeTableView.lock(); }
    void setHomeTableView(const std::shared_ptr<QVHomePageTableView>& v) { m_homeTableView = v; }
    std::shared_ptr<ui::Constraint> searchTopSpace() const { return m_searchTopSpace; }
    void setSearchTopSpace(std::shared_ptr<ui::Constraint> c) { m_searchTopSpace = std::move(c); }
    std::shared_ptr<ui::Constraint> homeTableTopSpace() const { return m_homeTableTopSpace; }
    void setHomeTableTopSpace(std::shared_ptr<ui::Constraint> c) { m_homeTableTopSpace = std::move(c); }
    std::shared_ptr<ui::Constraint> homeTableBottomSpace() const { return m_homeTableBottomSpace; }
    void setHomeTableBottomSpace(std::shared_ptr<ui::Constraint> c) { m_homeTableBottomSpace = std::move(c); }

    std::shared_ptr<MessageBadge> msgBadge() const { return m_msgBadge.lock(); }
    std::shared_ptr<QVRefreshView> refreshView() const { return m_refreshView.lock(); }
    bool isAppearView() const { return m_isAppearView; }
    void setIsAppearView(bool v) { m_isAppearView = v; }
    const std::shared_ptr<QVHomePageShortcutViewModel>& actRemindViewModel() const { return m_actRemindViewModel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    void initBadge();
    void initRefreshView();
    void bindUI();
    void bindViewModel() override;

    // Starts the pull-down refresh, which loads the list.
    void onReloadAction();
    // A trimmed, non-empty text: logs the search and opens the text search for it.
    void onSearchAction(const std::string& text);
    // Opens the message list.
    void onMsgAction();
    void checkIfHaveMsg();
    // While shown: every visible card counts its remaining time again.
    void refreshActExpires();
    // The minute timer: at once, then every 60 s, delivered on the main loop; acts only while the
    // application is active. Ends with the screen.
    void startRefreshActExpiresScheduler();
    void openActPageWithModel(const std::shared_ptr<QVPromotionActViewModel>&);
    void openAppViewWithPath(const std::string& path, const std::string& title);
    // Only an https address opens (in the web page screen); anything else opens nothing.
    void openWebViewWithUrl(const std::string& url, const std::string& title);
    void clickView(const std::shared_ptr<ui::View>&, std::ptrdiff_t, const std::shared_ptr<QVHomePageBannerViewModel>&) override;

    // The search strip for a table offset (y < 0 pulled past the top).
    void updateSearchViewForOffset(double y);

    // Table.
    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
    void didEndDisplayingCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
    void willDisplayHeaderView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void didEndDisplayingHeaderView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void willDisplayFooterView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void didEndDisplayingFooterView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // The search field never edits: it opens the search history.
    bool shouldBeginEditing(ui::TextField&) override;

protected:
    QVHomePageController() = default;

private:
    std::shared_ptr<QVHomePageController> self();
    void pushHidingTabBar(const std::shared_ptr<ui::ViewController>&);
    void homeListChanged(const QVHomePageViewModel::CellList&);

    std::weak_ptr<ui::View> m_searchView;
    std::weak_ptr<ui::TextField> m_searchTF;
    std::weak_ptr<ui::Button> m_msgBtn;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<QVHomePageTableView> m_homeTableView;
    std::shared_ptr<ui::Constraint> m_searchTopSpace;
    std::shared_ptr<ui::Constraint> m_homeTableTopSpace;
    std::shared_ptr<ui::Constraint> m_homeTableBottomSpace;
    std::weak_ptr<MessageBadge> m_msgBadge;
    std::weak_ptr<QVRefreshView> m_refreshView;
    bool m_isAppearView { false };
    std::shared_ptr<QVHomePageShortcutViewModel> m_actRemindViewModel;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    std::shared_ptr<rx::Disposable> m_refreshScheduler;
};
