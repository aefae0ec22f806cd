#pragma once

#include "cart/QVShopCarModels.h"
#include "core/QVBaseViewModel.h"
#include "core/QVEventLoop.h"
#include "orders/QVMakeOrderViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using QVShopCarAgentList = std::vector<std::shared_ptr<QVShopCarAgentViewModel>>;

// Posted (object nil) after every selection change made through the refresh operations; its user
// info holds kShopCarStyleKey: YES for the pay selection, NO for the delete selection.
inline constexpr const char* kShopCarProductSelectStateChangeNotification = "kShopCarProductSelectStateChangeNotification";
inline constexpr const char* kShopCarStyleKey = "kShopCarStyleKey";

// The cart of the signed-in store: the supplier -> activity -> line tree, the pay and delete
// selections and the selected total, adding goods, deleting lines, and saving quantity changes
// 0.8 s after the last one. The view-model registry holds the current one. Main thread only.
//
// Table positions: section = index of the supplier in `agents`; in a section each activity takes
// a header row followed by one row per line.
//
// The save requests go to the signed-in store's path; without a signed-in store id an add, delete
// or update fails with kQVViewModelDomain -10004 "请先登录" and sends nothing.
class QVShopCarViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCarViewModel, QVBaseViewModel,
        (QVUnitList, limitUnits, setLimitUnits),
        (accessor, QVShopCarAgentList, agents, setAgents),
        (accessor, bool, haveProduct, setHaveProduct),
        (bool, loadShopCarSucc, setLoadShopCarSucc),
        (accessor, double, totalPrice, setTotalPrice),
        (readonly, bool, allSelectedToPay),
        (readonly, bool, allSelectedToDel));

    // The quantity in sales units and the goods model, read by key: "price", "discountPrice",
    // "activityType", "activityId", "goodsId", "title", "agentName".
    using AddToCarInput = std::tuple<std::int64_t, std::shared_ptr<fnd::Object>>;
    using LoadCommand = rx::Command<fnd::Value, fnd::Value>;
    using AddCommand = rx::Command<AddToCarInput, fnd::Value>;
    using DelCommand = rx::Command<std::vector<ui::IndexPath>, fnd::Value>;
    using UpdateCommand = rx::Command<fnd::Value, fnd::Value>;
    // Supplier code -> activity id -> line indexes.
    using RemovalMap = std::map<std::string, std::map<std::int64_t, std::set<std::size_t>>>;

    static std::shared_ptr<QVShopCarViewModel> create();

    // Input ignored. Fetches the cart list: on success limitUnits = the reply's "conditionUnit",
    // agents = its tree, loadShopCarSucc YES, haveProduct = there is a supplier, and the total;
    // on failure loadShopCarSucc NO and an empty tree (haveProduct unchanged). Values: the reply.
    std::shared_ptr<LoadCommand> loadShopCar();
    // Posts one insert item {"amount", "activityId", "goodsId", "storeId"}; on success haveProduct
    // YES and an add-to-cart analytics event. Goods priced below 0.001, or special offers whose
    // discount price is below 0.001, fail with kQVViewModelDomain -10002 "商品未定价" and nothing
    // is sent. The tree is left to the next load.
    std::shared_ptr<AddCommand> addToCar();
    // Input: positions of line rows. The lines are taken when the Command starts (positions that
    // name no line are skipped) and, once the server has deleted them, removed by cart-line id from
    // the tree as it is then; suppliers left empty go in one change of `agents`. Sends one nil.
    std::shared_ptr<DelCommand> delProduct();
    // Input ignored: recomputes the total, then saves every line's quantity (updateSignal()).
    std::shared_ptr<UpdateCommand> updateProduct();

    // The debounce of saving: 0.8 s after its last start it subscribes to updateSignal(),
    // ignoring the outcome.
    const std::shared_ptr<QVEventLoop>& updateLoop() const { return m_updateLoop; }

    // Observers hear every assignment (one per load, delete batch or clean-up).
    QVShopCarAgentList agents() const { return m_agents.get(); }
    void setAgents(QVShopCarAgentList agents) { m_agents.set(std::move(agents)); }
    rx::Signal<QVShopCarAgentList> agentsSignal() const { return m_agents.signal(); }
    bool haveProduct() const { return m_haveProduct.get(); }
    void setHaveProduct(bool value) { m_haveProduct.set(value); }
    rx::Signal<bool> haveProductSignal() const { return m_haveProduct.signal(); }
    double totalPrice() const { return m_totalPrice.get(); }
    void setTotalPrice(double value) { m_totalPrice.set(value); }
    rx::Signal<double> totalPriceSignal() const { return m_totalPrice.signal(); }

    // NO for an empty cart; else YES unless some line is not selected.
    bool allSelectedToPay() const;
    bool allSelectedToDel() const;
    // Positions of the lines selected to pay (pay YES) or to delete (pay NO), in tree order.
    std::vector<ui::IndexPath> selectedIndexPathesOfStyle(bool pay) const;
    // totalPrice = sum of price x amount over the lines selected to pay.
    void reCaculateTotalPrice();
    // Set selectToPay (editState YES, then the total is recomputed) or selectToDel (editState NO)
    // on a supplier's lines, one line or all lines; then post the selection notification.
    void refreshSection(std::size_t section, bool state, bool editState);
    void refreshProduct(const std::shared_ptr<QVShopCarProductViewModel>& product, bool state, bool editState);
    void refreshAllSelectedState(bool state, bool editState);
    // Recomputes the total and (re)arms the save 0.8 s ahead.
    void addToUpdateQueue();
    // Saves every line: {"update": [{"id", "goodsId", "amount", "activityId"}, ...]} in tree order.
    rx::Signal<fnd::Value> updateSignal();

    using ProductVisitor = std::function<void(const std::shared_ptr<QVShopCarAgentViewModel>&,
        const std::shared_ptr<QVShopCarActivityViewModel>&, const std::shared_ptr<QVShopCarProductViewModel>&, bool& stop)>;
    void enumProduct(const ProductVisitor& block) const;
    // When subscribed: removes the lines at those indexes from the current tree, drops suppliers
    // left empty, updates haveProduct and the total, sends nil and completes.
    rx::Signal<fnd::Value> delSuccess(const RemovalMap& removals);

    // The confirmation of the lines selected to pay: one bill per supplier with such lines (its
    // product lines, then the fixed and same-goods gift lines they earn, and its reached choice
    // gifts), the choice gifts of the whole cart and the three blocking flags (an off-sale line,
    // a line of an activity no longer in force, a supplier's delivery condition not met). Every
    // bill gets a new mobileBillId. The cart follows the confirmation's submissions: ordered lines
    // leave the cart, a failure reloads it. nullptr when nothing is selected.
    std::shared_ptr<QVMakeOrderViewModel> makeOrder();
    // Removes the lines with those cart-line ids from the suppliers of those codes; suppliers left
    // empty go in one change of `agents`; then the total.
    void deleteProductsByKeys(const QVMakeOrderViewModel::OrderedLines& keys);

protected:
    QVShopCarViewModel() = default;

private:
    void loaded(const fnd::Value& data);
    void loadFailed();
    void added(const AddToCarInput& input);
    // Drops suppliers without activities in one change of `agents`; haveProduct follows when one
    // went.
    void dropEmptySuppliers(QVShopCarAgentList agents);
    void postSelectionChange(bool editState);

    std::shared_ptr<LoadCommand> m_loadShopCar;
    std::shared_ptr<AddCommand> m_addToCar;
    std::shared_ptr<DelCommand> m_delProduct;
    std::shared_ptr<UpdateCommand> m_updateProduct;
    std::shared_ptr<QVEventLoop> m_updateLoop;
    std::shared_ptr<rx::Disposable> m_pendingUpdate;
    rx::Property<QVShopCarAgentList> m_agents;
    rx::Property<bool> m_haveProduct { false };
    rx::Property<double> m_totalPrice { 0.0 };
};
