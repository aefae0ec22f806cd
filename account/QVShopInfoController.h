#pragma once

#include "account/QVAreaPickerView.h"
#include "account/QVShopInfoViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/kit/RichLabel.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

#include <cstdint>
#include <memory>

// The store-details form: name, area (province, city and county from the area picker, then the
// town, whose first entry is chosen at once), street address, contact person, telephone and
// recommender. Presented by the shell while the store's details are incomplete, with its own bar
// ("完善商店信息") whose close button signs the operator out; a successful submit posts
// "kInvitedSuccessNotification", hands the registration coupons to the shell and closes the
// form. With a model of type 1 it shows the stored details read-only.
class QVShopInfoController : public QVBaseViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
    CM_PROPERTIES(QVShopInfoController, QVBaseViewController);

public:
    static constexpr const char* Title = "完善商店信息";
    static constexpr double OwnBarHeight = 64;
    static constexpr double RowHeight = 55;

    static std::shared_ptr<QVShopInfoController> create();
    ~QVShopInfoController() override;

    std::shared_ptr<QVShopInfoViewModel> viewModel() const { return std::dynamic_pointer_cast<QVShopInfoViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TextField> shopNameTF() const { return m_shopNameTF.lock(); }
    std::shared_ptr<ui::TextField> contactsTF() const { return m_contactsTF.lock(); }
    std::shared_ptr<ui::TextField> telTF() const { return m_telTF.lock(); }
    std::shared_ptr<ui::TextField> recommendByTF() const { return m_recommendByTF.lock(); }
    std::shared_ptr<ui::Label> regionTF() const { return m_regionTF.lock(); }
    std::shared_ptr<ui::View> townView() const { return m_townView.lock(); }
    std::shared_ptr<ui::Label> townTF() const { return m_townTF.lock(); }
    std::shared_ptr<ui::TextView> addressTF() const { return m_addressTF.lock(); }
    std::shared_ptr<kit::RichLabel> tipsLab() const { return m_tipsLab.lock(); }
    std::shared_ptr<ui::Button> doneBtn() const { return m_doneBtn.lock(); }
    std::shared_ptr<ui::TapGestureRecognizer> regionTaper() const { return m_regionTaper.lock(); }
    std::shared_ptr<ui::TapGestureRecognizer> townTaper() const { return m_townTaper.lock(); }
    std::shared_ptr<ui::Constraint> viewTopCons() const { return m_viewTopCons.lock(); }
    std::shared_ptr<ui::Constraint> areaCons() const { return m_areaCons.lock(); }
    std::shared_ptr<ui::Constraint> separateCons() const { return m_separateCons.lock(); }
    std::shared_ptr<ui::Constraint> townHeightCons() const { return m_townHeightCons.lock(); }
    std::shared_ptr<ui::Constraint> townTopCons() const { return m_townTopCons.lock(); }
    void setShopNameTF(const std::shared_ptr<ui::TextField>& v) { m_shopNameTF = v; }
    void setContactsTF(const std::shared_ptr<ui::TextField>& v) { m_contactsTF = v; }
    void setTelTF(const std::shared_ptr<ui::TextField>& v) { m_telTF = v; }
    void setRecommendByTF(const std::shared_ptr<ui::TextField>& v) { m_recommendByTF = v; }
    void setRegionTF(const std::shared_ptr<ui::Label>& v) { m_regionTF = v; }
    void setTownView(const std::shared_ptr<ui::View>& v) { m_townView = v; }
    void setTownTF(const std::shared_ptr<ui::Label>& v) { m_townTF = v; }
    void setAddressTF(const std::shared_ptr<ui::TextView>& v) { m_addressTF = v; }
    void setTipsLab(const std::shared_ptr<kit::RichLabel>& v) { m_tipsLab = v; }
    void setDoneBtn(const std::shared_ptr<ui::Button>& v) { m_doneBtn = v; }
    void setRegionTaper(const std::shared_ptr<ui::TapGestureRecognizer>& v) { m_regionTaper = v; }
    void setTownTaper(const std::shared_ptr<ui::TapGestureRecognizer>& v) { m_townTaper = v; }
    void setViewTopCons(const std::shared_ptr<ui::Constraint>& v) { m_viewTopCons = v; }
    void setAreaCons(const std::shared_ptr<ui::Constraint>& v) { m_areaCons = v; }
    void setSeparateCons(const std::shared_ptr<ui::Constraint>& v) { m_separateCons = v; }
    void setTownHeightCons(const std::shared_ptr<ui::Constraint>& v) { m_townHeightCons = v; }
    void setTownTopCons(const std::shared_ptr<ui::Constraint>& v) { m_townTopCons = v; }
    // The height of the part of the view that a translucent navigation bar covers; the form
    // starts below it.
    std::shared_ptr<ui::Constraint> topGuideCons() const { return m_topGuideCons.lock(); }
    void setTopGuideCons(const std::shared_ptr<ui::Constraint>& v) { m_topGuideCons = v; }

    // The three-column area picker and the one-column town picker.
    const std::shared_ptr<QVAreaPickerView>& areaPickerView() const { return m_areaPickerView; }
    const std::shared_ptr<QVAreaPickerView>& districtView() const { return m_districtView; }
    // The bar the screen adds when no navigation controller holds it.
    std::shared_ptr<ui::NavigationBar> ownNavigationBar() const { return m_ownBar.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Shows the loading HUD of the read-only details once the view is in its window.
    void viewDidAppear(bool animated) override;
    void UI();
    void bindUI();
    void bindViewModel() override;

    // The area picker's fetch: the areas of `level` under `areaId`, handed back with `parentId`
    // as the parent-parent id (nothing and 0 on failure, with a failure banner).
    void fetchAreaData(std::int32_t level, std::int32_t areaId, std::int32_t parentId);
    // The towns of a county: the first becomes the town, the list goes to the town picker.
    void fetchDistrictAddress(std::int32_t countyId);
    static QVAreaPickerObj::Children createAreaObjWithData(const fnd::Value& data);

    // Closes the form and signs the operator out, back to the login screen.
    void onCancelAction();

    bool shouldReturn(ui::TextField&) override;
    // Return in the address closes the keyboard instead of adding a line break.
    bool shouldChangeTextInRange(ui::TextView&, ui::TextRange range, const std::string& text) override;

protected:
    QVShopInfoController() = default;

private:
    void addOwnNavigationBar();
    void areaChosen(const QVAreaPickerObj::Children& nodes);
    void submitSucceeded();
    void showFailure(const std::string& message);

    // The read-only details load while the view is in no window yet: their HUD waits for it.
    bool m_loadHUDPending { false };
    std::weak_ptr<ui::TextField> m_shopNameTF;
    std::weak_ptr<ui::TextField> m_contactsTF;
    std::weak_ptr<ui::TextField> m_telTF;
    std::weak_ptr<ui::TextField> m_recommendByTF;
    std::weak_ptr<ui::Label> m_regionTF;
    std::weak_ptr<ui::View> m_townView;
    std::weak_ptr<ui::Label> m_townTF;
    std::weak_ptr<ui::TextView> m_addressTF;
    std::weak_ptr<kit::RichLabel> m_tipsLab;
    std::weak_ptr<ui::Button> m_doneBtn;
    std::weak_ptr<ui::TapGestureRecognizer> m_regionTaper;
    std::weak_ptr<ui::TapGestureRecognizer> m_townTaper;
    std::weak_ptr<ui::Constraint> m_viewTopCons;
    std::weak_ptr<ui::Constraint> m_areaCons;
    std::weak_ptr<ui::Constraint> m_separateCons;
    std::weak_ptr<ui::Constraint> m_townHeightCons;
    std::weak_ptr<ui::Constraint> m_townTopCons;
    std::weak_ptr<ui::NavigationBar> m_ownBar;
    std::weak_ptr<ui::Constraint> m_topGuideCons;

    std::shared_ptr<QVAreaPickerView> m_areaPickerView;
    std::shared_ptr<QVAreaPickerView> m_districtView;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
