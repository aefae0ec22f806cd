#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <tuple>

// The cart of the signed-in store: loads the cart list and adds goods to it. The view-model
// registry holds the current one. Main thread only.
//
// This is the cart's loading and adding; the grouping of goods by supplier and activity, the
// selection, the totals and the debounced saving of changes belong to the cart screen's models
// and are not here yet: `agents` and `limitUnits` keep the reply's lists as they came.
class QVShopCarViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCarViewModel, QVBaseViewModel,
        (fnd::Value, agents, setAgents, "NSArray"),
        (fnd::Value, limitUnits, setLimitUnits, "NSArray"),
        (bool, loadShopCarSucc, setLoadShopCarSucc),
        (accessor, bool, haveProduct, setHaveProduct));

    // An amount in the goods' base unit and the goods model. The model is read by key:
    // "price", "discountPrice", "activityType", "activityId", "goodsId", "title", "agentName".
    using AddToCarInput = std::tuple<std::int64_t, std::shared_ptr<fnd::Object>>;
    using LoadCommand = rx::Command<fnd::Value, fnd::Value>;
    using AddCommand = rx::Command<AddToCarInput, fnd::Value>;

    static std::shared_ptr<QVShopCarViewModel> create() { return std::shared_ptr<QVShopCarViewModel>(new QVShopCarViewModel); }

    // Input ignored. Fetches the cart list: on success `agents` = the reply's "agents",
    // `limitUnits` = its "conditionUnit", loadShopCarSucc YES and haveProduct YES exactly when
    // there is a supplier group; on failure loadShopCarSucc NO and `agents` empty (haveProduct is
    // left as it was). Values: the reply's "data" object.
    std::shared_ptr<LoadCommand> loadShopCar();
    // Posts one insert item {"amount", "activityId", "goodsId", "storeId"} for the goods; on
    // success haveProduct YES, an add-to-cart analytics event, and the reply's "data" object as
    // the value. Goods without a price above zero fail with kQVViewModelDomain -10002
    // "商品未定价" and nothing is sent.
    std::shared_ptr<AddCommand> addToCar();

    // Observers hear every assignment, equal or not.
    bool haveProduct() const { return m_haveProduct.get(); }
    void setHaveProduct(bool value) { m_haveProduct.set(value); }
    rx::Signal<bool> haveProductSignal() const { return m_haveProduct.signal(); }

protected:
    QVShopCarViewModel() = default;

private:
    void loaded(const fnd::Value& data);
    void loadFailed();
    void added(const AddToCarInput& input);

    std::shared_ptr<LoadCommand> m_loadShopCar;
    std::shared_ptr<AddCommand> m_addToCar;
    rx::Property<bool> m_haveProduct { false };
};
