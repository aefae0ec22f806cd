/*
 * Holds the cart tree (suppliers, activities, lines) together with its limit units, and owns the
 * commands that load, add, delete and save lines through QVShopCarService. Each command is built
 * once on first request and captures the model weakly, so commands and their signals do not keep
 * it alive. Local edits go through select and reCaculateTotalPrice, then a notification; quantity
 * saves run through m_updateLoop, which sends the whole cart in one request. makeOrder groups the
 * selected lines into one order per supplier, and when that order succeeds the ordered lines are
 * removed from the local tree without a reload.
 */
#include "cart/QVShopCarViewModel.h"

#include "cart/QVShopCarAgentViewModelHelper.h"
#include "core/QVGlobalData.h"
#include "core/QVViewModelDomain.h"
#include "net/QVShopCarService.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/Analytics.h"
#include "ui/QVEncryptManager.h"

#include <cstdlib>

CM_DEFINE_CLASS(QVShopCarViewModel)

namespace {

// Seconds passed to the update loop before it runs the save.
const double UpdateDelay = 0.8;
// Prices below this are treated as unpriced.
const double LeastPrice = 0.001;

std::optional<std::string> optionalText(const fnd::Value& value)
{
    // Numbers are sent to analytics as their text form as well; any other kind becomes nullopt.
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

fnd::Error unpricedError()
{
    return fnd::Error::make(kQVViewModelDomain, -10002, "商品未定价");
}

// The save path names the store; without a signed-in one nothing is sent.
std::optional<fnd::Error> missingStoreError()
{
    // The signed-in user id is sent as storeId, so its presence is the test.
    if (QVGlobalData::sharedObj()->userId())
        return std::nullopt;
    return fnd::Error::make(kQVViewModelDomain, -10004, "请先登录");
}

bool belowLeastPrice(const fnd::Value& price)
{
    auto number = price.asNumber();
    if (!number && price.isString())
        number = price.doubleValue();
    // Written as a negated comparison so that a NaN also counts as below the least price. A value
    // that is neither a number nor a string is below it too, so 0, a missing price and 0.0005 are
    // all rejected.
    return !number || !(*number >= LeastPrice);
}

}

std::shared_ptr<QVShopCarViewModel> QVShopCarViewModel::create()
{
    auto cart = std::shared_ptr<QVShopCarViewModel>(new QVShopCarViewModel);
    // The loop's event captures the cart weakly, since the cart owns the loop.
    std::weak_ptr<QVShopCarViewModel> weak = cart;
    cart->m_updateLoop = QVEventLoop::initWithEvent(
        [weak] {
            if (auto self = weak.lock())
                self->updateSignal().subscribe([](const fnd::Value&) { }, [](const fnd::Error&) { }, [] { });
        },
        UpdateDelay);
    return cart;
}

// Loading

std::shared_ptr<QVShopCarViewModel::LoadCommand> QVShopCarViewModel::loadShopCar()
{
    // Returns the same command on every call, so its execution state is shared by all callers.
    if (m_loadShopCar)
        return m_loadShopCar;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_loadShopCar = LoadCommand::create([weak](const fnd::Value&) {
        return QVShopCarService::shopCarProduct()
            .doNext([weak](const fnd::Value& data) {
                if (auto self = weak.lock())
                    self->loaded(data);
            })
            .doError([weak](const fnd::Error&) {
                if (auto self = weak.lock())
                    self->loadFailed();
            });
    });
    return m_loadShopCar;
}

void QVShopCarViewModel::loaded(const fnd::Value& data)
{
    QVUnitList units;
    // A missing or non-array conditionUnit gives an empty unit list, and entries that are not
    // strings are skipped.
    for (auto& unit : data["conditionUnit"].isArray() ? data["conditionUnit"].items() : fnd::Value::Array {}) {
        if (unit.isString())
            units.push_back(unit.stringValue());
    }
    // Units are stored before the agents and before the total is computed, because gift and total
    // calculations read them.
    setLimitUnits(std::move(units));
    auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(data);
    bool any = !agents.empty();
    setAgents(std::move(agents));
    setLoadShopCarSucc(true);
    // An empty tree marks the cart as having no products while still reporting a successful load.
    setHaveProduct(any);
    reCaculateTotalPrice();
}

void QVShopCarViewModel::loadFailed()
{
    setLoadShopCarSucc(false);
    // The tree is cleared but haveProduct and totalPrice keep their values.
    setAgents({});
}

// Adding

std::shared_ptr<QVShopCarViewModel::AddCommand> QVShopCarViewModel::addToCar()
{
    if (m_addToCar)
        return m_addToCar;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_addToCar = AddCommand::create([weak](const AddToCarInput& input) -> rx::Signal<fnd::Value> {
        auto& [amount, goods] = input;
        // A missing goods record is rejected as unpriced, like one below the least price.
        if (!goods || belowLeastPrice(fnd::valueForKey(*goods, "price")))
            return rx::Signal<fnd::Value>::error(unpricedError());
        fnd::Value activityType = fnd::valueForKey(*goods, "activityType");
        // A special offer also needs a discount price of at least the least price.
        if (activityType.isString() && activityType.stringValue() == "special_offer"
            && belowLeastPrice(fnd::valueForKey(*goods, "discountPrice")))
            return rx::Signal<fnd::Value>::error(unpricedError());
        if (auto error = missingStoreError())
            return rx::Signal<fnd::Value>::error(*error);

        // One line is sent per call: the given amount, the goods' activity and goods ids, and the
        // signed-in store id checked just above.
        auto item = fnd::Value::dictionary({ { "amount", amount }, { "activityId", fnd::valueForKey(*goods, "activityId") },
            { "goodsId", fnd::valueForKey(*goods, "goodsId") }, { "storeId", *QVGlobalData::sharedObj()->userId() } });
        return QVShopCarService::addProduct(fnd::Value::array({ item })).doNext([weak, input](const fnd::Value&) {
            if (auto self = weak.lock())
                self->added(input);
        });
    });
    return m_addToCar;
}

void QVShopCarViewModel::added(const AddToCarInput& input)
{
    // Any successful add means the cart has products, without waiting for a reload.
    setHaveProduct(true);
    auto& goods = std::get<1>(input);
    // The price as a decimal read from its text form, so that 12.3 is logged as 12.3.
    std::string priceText = fnd::valueForKey(*goods, "price").stringValue();
    // Text that does not start with a number gives 0 here.
    double price = std::strtod(priceText.c_str(), nullptr);
    kit::Analytics::sharedInstance().logAddToCart(price, std::nullopt, optionalText(fnd::valueForKey(*goods, "title")),
        optionalText(fnd::valueForKey(*goods, "agentName")), optionalText(fnd::valueForKey(*goods, "goodsId")));
}

// Deleting

std::shared_ptr<QVShopCarViewModel::DelCommand> QVShopCarViewModel::delProduct()
{
    if (m_delProduct)
        return m_delProduct;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_delProduct = DelCommand::create([weak](const std::vector<ui::IndexPath>& positions) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        // If the cart has gone away, the command completes without a request.
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        if (auto error = missingStoreError())
            return rx::Signal<fnd::Value>::error(*error);
        // Resolve the positions to lines now: the tree may be replaced before the server answers.
        std::set<std::int64_t> ids;
        fnd::Value items = fnd::Value::array();
        auto agents = self->agents();
        for (auto& position : positions) {
            // Positions outside the tree, or with negative parts, are skipped.
            if (position.section < 0 || std::size_t(position.section) >= agents.size() || position.row < 0)
                continue;
            auto row = agents[std::size_t(position.section)]->lineAtRow(std::size_t(position.row));
            // Rows that are not lines are skipped, and so are repeated lines: a line is sent once
            // even when two positions point at it.
            if (!row || !ids.insert(row->product->shopCartGoodId()).second)
                continue;
            items.append(fnd::Value::dictionary({ { "id", row->product->shopCartGoodId() } }));
        }
        // The local tree changes only after the server accepts, and the ids collected before the
        // request are used rather than the positions.
        return QVShopCarService::delProduct(items).flattenMap([weak, ids](const fnd::Value&) {
            // Deferring runs the local removal when the server's reply is passed on, and then
            // emits one empty value.
            return rx::Signal<fnd::Value>::defer([weak, ids] {
                if (auto self = weak.lock()) {
                    auto agents = self->agents();
                    for (auto& agent : agents)
                        agent->removeProductsInShopCarIdSet(ids);
                    self->dropEmptySuppliers(std::move(agents));
                    self->reCaculateTotalPrice();
                }
                return rx::Signal<fnd::Value>::just(fnd::Value());
            });
        });
    });
    return m_delProduct;
}

rx::Signal<fnd::Value> QVShopCarViewModel::delSuccess(const RemovalMap& removals)
{
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    // Same removal as after delProduct, but driven by a map from supplier code to lines, and run
    // when the returned signal is subscribed.
    return rx::Signal<fnd::Value>::defer([weak, removals] {
        if (auto self = weak.lock()) {
            auto agents = self->agents();
            for (auto& agent : agents) {
                auto found = removals.find(agent->agentCode());
                if (found != removals.end())
                    agent->removeProductsIn(found->second);
            }
            self->dropEmptySuppliers(std::move(agents));
            self->reCaculateTotalPrice();
        }
        return rx::Signal<fnd::Value>::just(fnd::Value());
    });
}

void QVShopCarViewModel::dropEmptySuppliers(QVShopCarAgentList agents)
{
    std::size_t before = agents.size();
    // A supplier counts as empty when it has no activities left.
    std::erase_if(agents, [](const auto& agent) { return agent->activities().empty(); });
    bool removed = agents.size() != before;
    bool any = !agents.empty();
    setAgents(std::move(agents));
    // haveProduct is touched only when a supplier was dropped, so removing lines from a supplier
    // that keeps others leaves it unchanged.
    if (removed)
        setHaveProduct(any);
}

// Saving quantities

std::shared_ptr<QVShopCarViewModel::UpdateCommand> QVShopCarViewModel::updateProduct()
{
    if (m_updateProduct)
        return m_updateProduct;
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    m_updateProduct = UpdateCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // The total is recomputed before the save is built, so it reflects the amounts being sent.
        self->reCaculateTotalPrice();
        return self->updateSignal();
    });
    return m_updateProduct;
}

void QVShopCarViewModel::addToUpdateQueue()
{
    reCaculateTotalPrice();
    // Each quantity change restarts the delayed save through the loop.
    m_updateLoop->start();
}

rx::Signal<fnd::Value> QVShopCarViewModel::updateSignal()
{
    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    // Deferred so the line list is read when the signal is subscribed, when the loop's delay has
    // passed, not when it is built.
    return rx::Signal<fnd::Value>::defer([weak]() -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        if (auto error = missingStoreError())
            return rx::Signal<fnd::Value>::error(*error);
        fnd::Value items = fnd::Value::array();
        // Every line is sent with its amount, selected or not.
        self->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
            items.append(fnd::Value::dictionary({ { "id", line->shopCartGoodId() }, { "goodsId", line->goodsId() },
                { "amount", line->amount() }, { "activityId", line->activityId() } }));
        });
        return QVShopCarService::updateProduct(items);
    });
}

// Selection and totals

void QVShopCarViewModel::enumProduct(const ProductVisitor& block) const
{
    // One stop flag is shared by the outer and inner walks, so a visitor that sets it ends both at
    // once.
    bool stop = false;
    for (auto& agent : agents()) {
        agent->enumProduct([&](const auto& activity, const auto& line, bool& innerStop) {
            block(agent, activity, line, stop);
            innerStop = stop;
        });
        if (stop)
            return;
    }
}

void QVShopCarViewModel::reCaculateTotalPrice()
{
    double total = 0;
    enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
        if (line->selectToPay())
            total += line->price() * line->amount();
    });
    setTotalPrice(total);
}

bool QVShopCarViewModel::allSelectedToPay() const
{
    // An empty cart never counts as all selected; a cart whose suppliers have no lines does.
    if (agents().empty())
        return false;
    bool all = true;
    enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool& stop) {
        if (!line->selectToPay()) {
            all = false;
            stop = true;
        }
    });
    return all;
}

bool QVShopCarViewModel::allSelectedToDel() const
{
    if (agents().empty())
        return false;
    bool all = true;
    enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool& stop) {
        if (!line->selectToDel()) {
            all = false;
            stop = true;
        }
    });
    return all;
}

std::vector<ui::IndexPath> QVShopCarViewModel::selectedIndexPathesOfStyle(bool pay) const
{
    std::vector<ui::IndexPath> positions;
    auto list = agents();
    for (std::size_t section = 0; section < list.size(); ++section) {
        std::ptrdiff_t row = 0;
        for (auto& activity : list[section]->activities()) {
            // Row numbers follow the table's layout: each activity's own row takes one number
            // before its lines, so the first line of the first activity is row 1.
            ++row; // the activity's header
            for (auto& line : activity->products()) {
                if (pay ? line->selectToPay() : line->selectToDel())
                    positions.push_back(ui::IndexPath::forRow(row, std::ptrdiff_t(section)));
                ++row;
            }
        }
    }
    return positions;
}

namespace {

void select(const std::shared_ptr<QVShopCarProductViewModel>& line, bool state, bool editState)
{
    // A true flag changes the pay mark and a false one the delete mark; the table passes the
    // inverse of edit mode as this flag.
    if (editState)
        line->setSelectToPay(state);
    else
        line->setSelectToDel(state);
}

}

void QVShopCarViewModel::refreshSection(std::size_t section, bool state, bool editState)
{
    auto list = agents();
    // An out-of-range section changes no line but still recomputes and posts.
    if (section < list.size()) {
        list[section]->enumProduct([&](const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
            select(line, state, editState);
        });
    }
    // Only the pay mark feeds the total, so the total is recomputed only when the flag is true.
    if (editState)
        reCaculateTotalPrice();
    postSelectionChange(editState);
}

void QVShopCarViewModel::refreshProduct(const std::shared_ptr<QVShopCarProductViewModel>& product, bool state, bool editState)
{
    if (product)
        select(product, state, editState);
    if (editState)
        reCaculateTotalPrice();
    postSelectionChange(editState);
}

void QVShopCarViewModel::refreshAllSelectedState(bool state, bool editState)
{
    enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
        select(line, state, editState);
    });
    if (editState)
        reCaculateTotalPrice();
    postSelectionChange(editState);
}

void QVShopCarViewModel::postSelectionChange(bool editState)
{
    // The notification carries the flag as it was passed, under kShopCarStyleKey, and no sender
    // object.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kShopCarProductSelectStateChangeNotification, fnd::Value(),
        fnd::Value::dictionary({ { kShopCarStyleKey, editState } }));
}

// Orders

namespace {

std::shared_ptr<QVOrderDetailViewModel> lineFrom(const std::shared_ptr<QVShopCarProductViewModel>& line)
{
    // The order line is built from the cart line itself, wrapped as the info value.
    return QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(fnd::Value(line));
}

std::shared_ptr<QVOrderDetailViewModel> fixedGiftLine(const QVShopCarActivityViewModel& activity, const QVShopCarfreeGood& good,
    std::int32_t amount)
{
    // A fixed gift has no cart line, so its fields are filled from the activity and the gift good.
    auto gift = QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(fnd::Value());
    gift->setActivityId(activity.activityId());
    gift->setGoodsId(good.goodsId());
    gift->setThumb(good.thumb());
    gift->setTitle(good.title());
    gift->setAmount(amount);
    gift->setSalesUnit(good.freeUnit());
    gift->setIsFree(true);
    gift->setUserSelected(false);
    // Zero price and cart id, a free mark and no user selection set it apart from bought lines.
    gift->setPrice(0);
    gift->setShopCartGoodId(0);
    return gift;
}

// Whether the supplier's selection falls short of its delivery condition: money against the
// amount, or the whole-case quantity against the amount taken as an integer.
bool conditionUnmet(const QVShopCarAgentViewModel& agent, const QVDeliveryTotals& totals)
{
    const fnd::Value& need = agent.limitAmount();
    // A supplier without a limit amount never fails its condition, and neither does one whose
    // limit kind is neither money nor unit.
    if (need.isNull())
        return false;
    if (agent.limitKind() == "money")
        return totals.money < need.doubleValue();
    if (agent.limitKind() == "unit")
        return totals.quantity < double(need.integerValue());
    return false;
}

}

std::shared_ptr<QVMakeOrderViewModel> QVShopCarViewModel::makeOrder()
{
    QVOrderList orders;
    QVOrderActivityList gifts;
    bool disabledLine = false;
    bool invalidActivityLine = false;
    bool conditionNotMet = false;
    const QVUnitList& units = limitUnits();

    for (auto& agent : agents()) {
        QVOrderDetailList productLines;
        QVOrderDetailList giftLines;
        QVOrderActivityList choices;
        for (auto& activity : agent->activities()) {
            // Fixed gifts are added for every fixed-gift activity, whether or not any of its lines
            // is selected for pay.
            if (activity->type() == QVShopCarActivityViewModel::FixedGifts) {
                activity->activityFixGifts(units, [&](const std::shared_ptr<QVShopCarfreeGood>& good, std::int32_t amount) {
                    giftLines.push_back(fixedGiftLine(*activity, *good, amount));
                });
            } else if (activity->type() == QVShopCarActivityViewModel::ChoiceGift) {
                fnd::Value chosen = activity->activitySelecteGiftDic(units);
                // A choice-gift activity with no chosen gift adds nothing.
                if (!chosen.isNull())
                    choices.push_back(QVBaseViewModel::initWithInfo<QVOrderActivityViewModel>(chosen));
            }
            for (auto& line : activity->products()) {
                if (!line->selectToPay())
                    continue;
                if (line->invalid()) {
                    // A selected invalid line is still ordered; its status only decides which
                    // warning flag is raised.
                    if (line->status() == "disable")
                        disabledLine = true;
                    else
                        invalidActivityLine = true;
                }
                productLines.push_back(lineFrom(line));
                if (activity->type() == QVShopCarActivityViewModel::SameGoods) {
                    std::int32_t free = QVSameGoodsGiftQuantity(*activity, *line, units);
                    // A same-goods line adds a free copy of itself with the gift quantity and the
                    // activity's free unit; a quantity of 0 adds none.
                    if (free != 0) {
                        auto gift = lineFrom(line);
                        gift->setAmount(free);
                        gift->setIsFree(true);
                        gift->setSalesUnit(activity->freeUnit());
                        giftLines.push_back(std::move(gift));
                    }
                }
            }
        }
        // A supplier's chosen gifts go into the overall gift list even when the supplier itself
        // yields no order.
        gifts.insert(gifts.end(), choices.begin(), choices.end());
        // A supplier with neither bought nor gift lines is skipped, so an order is made only where
        // something is sent.
        if (productLines.empty() && giftLines.empty())
            continue;

        // The supplier's delivery totals give both the order total and the figures conditionUnmet
        // checks.
        QVDeliveryTotals totals = QVShopCarDeliveryTotals(*agent, units);
        auto order = QVOrderViewModel::create();
        order->setOrderMainViewModel(QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(fnd::Value::dictionary({
            { "agentCode", agent->agentCode() },
            { "mobileBillId", QVEncryptManager::uuid() },
            { "agentName", agent->agentName() },
            { "total", totals.money },
        })));
        // Bought lines come first in the details, followed by gift lines.
        productLines.insert(productLines.end(), giftLines.begin(), giftLines.end());
        order->setDetails(std::move(productLines));
        order->setActivities(std::move(choices));
        orders.push_back(std::move(order));
        if (conditionUnmet(*agent, totals))
            conditionNotMet = true;
    }
    // Nothing selected to order gives nullptr instead of an empty confirmation.
    if (orders.empty())
        return nullptr;

    auto confirmation = QVMakeOrderViewModel::initWithOrders(std::move(orders));
    confirmation->setGifts(std::move(gifts));
    confirmation->setHaveIllegalOrder(conditionNotMet);
    confirmation->setHaveIllegalProduct(invalidActivityLine);
    confirmation->setHaveDisableProduct(disabledLine);

    std::weak_ptr<QVShopCarViewModel> weak = std::static_pointer_cast<QVShopCarViewModel>(shared_from_this());
    auto submit = confirmation->makeOrder();
    // When the submission succeeds, the lines it reports as ordered are removed from the local
    // cart.
    submit->executionSignals().concat().subscribeNext([weak](const QVMakeOrderViewModel::OrderedLines& ordered) {
        if (auto self = weak.lock())
            self->deleteProductsByKeys(ordered);
    });
    submit->errors().subscribeNext([weak](const fnd::Error&) {
        // A failed submission reloads the whole cart from the server.
        if (auto self = weak.lock())
            self->loadShopCar()->execute(fnd::Value());
    });
    return confirmation;
}

void QVShopCarViewModel::deleteProductsByKeys(const QVMakeOrderViewModel::OrderedLines& keys)
{
    // Lines are matched per supplier by code, and suppliers missing from the keys keep all their
    // lines.
    auto list = agents();
    for (auto& agent : list) {
        auto found = keys.find(agent->agentCode());
        if (found != keys.end())
            agent->removeProductsInShopCarIdSet(found->second);
    }
    dropEmptySuppliers(std::move(list));
    reCaculateTotalPrice();
}
