#pragma once

#include "account/QVUserSettingViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

// The settings page: the store's name (opens the store-name editor), the password setting, the
// delivery addresses and the store's approval state, the application and script-bundle versions
// and the logout. Each opening makes a new settings model, so the approval state and the name are
// asked again. A "reactNativeShopInfoChange" notice from the store-name editor renames the first
// row at once (only a text is taken; it shows as plain text).
class QVSettingController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVSettingController, QVBaseViewController);

public:
    static constexpr double RowHeight = 44;
    static constexpr double HeaderHeight = 15;

    static std::shared_ptr<QVSettingController> create();
    ~QVSettingController() override;

    std::shared_ptr<QVUserSettingViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVUserSettingViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TableView> settingTableView() const { return m_settingTableView.lock(); }
    void setSettingTableView(const std::shared_ptr<ui::TableView>& v) { m_settingTableView = v; }
    std::shared_ptr<ui::Button> quitBtn() const { return m_quitBtn.lock(); }
    void setQuitBtn(const std::shared_ptr<ui::Button>& v) { m_quitBtn = v; }
    std::shared_ptr<ui::Label> versionLabel() const { return m_versionLabel.lock(); }
    void setVersionLabel(const std::shared_ptr<ui::Label>& v) { m_versionLabel = v; }
    const std::shared_ptr<ui::Constraint>& tableTopCons() const { return m_tableTopCons; }
    void setTableTopCons(std::shared_ptr<ui::Constraint> v) { m_tableTopCons = std::move(v); }
    const std::shared_ptr<ui::Constraint>& tableBottomCons() const { return m_tableBottomCons; }
    void setTableBottomCons(std::shared_ptr<ui::Constraint> v) { m_tableBottomCons = std::move(v); }

    void viewDidLoad() override;
    void bindViewModel() override;

    // "APP:<version> RN:<bundle version>(In|Out)".
    static std::string versionText();
    // Asks "确定退出登录?"; "确定" logs out.
    void onQuitAction();

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVSettingController() { setTitle("设置"); }

private:
    void reloadTable();
    void push(const std::shared_ptr<ui::ViewController>& controller);

    std::weak_ptr<ui::TableView> m_settingTableView;
    std::weak_ptr<ui::Button> m_quitBtn;
    std::weak_ptr<ui::Label> m_versionLabel;
    std::shared_ptr<ui::Constraint> m_tableTopCons;
    std::shared_ptr<ui::Constraint> m_tableBottomCons;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    fnd::ObserverToken m_shopInfoObserver {};
};
