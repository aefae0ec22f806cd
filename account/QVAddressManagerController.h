#pragma once

#include "account/QVAddressManagerViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Error.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <memory>

// The delivery address list of a book (its own when the opener gives none; the confirm-order
// screen hands over its own, so that the address chosen here is the one the order goes to).
// Outside edit mode a tap makes the row the default; in edit mode ("编辑" / "完成" in the bar) a
// tap opens the address form. The add button opens an empty form. A book without a list is
// loaded on opening; a load that fails shows a failure banner, and a missing internet connection
// also fades in the reload placeholder, which loads again on its button or when the network
// comes back.
class QVAddressManagerController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVAddressManagerController, QVBaseViewController);

public:
    static constexpr const char* ReloadImageName = "signal";
    static constexpr const char* ReloadTitle = "网络异常，重新加载试试吧!";

    static std::shared_ptr<QVAddressManagerController> create();
    ~QVAddressManagerController() override;

    std::shared_ptr<QVAddressManagerViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVAddressManagerViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the storyboard scene.
    const std::shared_ptr<ui::BarButtonItem>& barBtn() const { return m_barBtn; }
    void setBarBtn(std::shared_ptr<ui::BarButtonItem> v) { m_barBtn = std::move(v); }
    std::shared_ptr<ui::Button> addAddressBtn() const { return m_addAddressBtn.lock(); }
    void setAddAddressBtn(const std::shared_ptr<ui::Button>& v) { m_addAddressBtn = v; }
    std::shared_ptr<ui::TableView> addressTableView() const { return m_addressTableView.lock(); }
    void setAddressTableView(const std::shared_ptr<ui::TableView>& v) { m_addressTableView = v; }
    // Hidden while the list shows.
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }

    bool editStyle() const { return m_editStyle; }

    void viewDidLoad() override;
    void bindViewModel() override;

    // Hides the reload placeholder and loads the book again.
    void onReloadAction();
    // What a failed load shows: the failure banner with the error's description, and the reload
    // placeholder when the internet connection is missing (NSURLErrorDomain -1009).
    void addressesDidFail(const fnd::Error& error);
    static bool isNotConnectedError(const fnd::Error& error);

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVAddressManagerController() { setTitle("收货地址"); }

private:
    void loadAddresses();
    void pushEditorFor(const std::shared_ptr<QVAddressViewModel>& address);

    std::shared_ptr<ui::BarButtonItem> m_barBtn;
    std::weak_ptr<ui::Button> m_addAddressBtn;
    std::weak_ptr<ui::TableView> m_addressTableView;
    std::weak_ptr<ui::View> m_reloadView;
    bool m_editStyle { false };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    fnd::ObserverToken m_reachableObserver {};
};
