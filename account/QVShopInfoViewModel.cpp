/*
 * Holds the store form's fields and builds two commands over them. The update command checks the
 * required fields, sends the form, keeps any coupon list from the reply and then refreshes the
 * registered user's login info. The load command copies the stored store details into the fields.
 * create must be used, because makeCommands needs shared_from_this for the weak pointer both
 * commands capture.
 */
#include "account/QVShopInfoViewModel.h"

#include "account/QVUserViewModel.h"
#include "net/QVAccountService.h"
#include "net/QVSearchService.h"
#include "platform/foundation/Error.h"

CM_DEFINE_CLASS(QVShopInfoViewModel)

namespace {

// Strings and numbers become text; any other value, including a missing key, becomes empty.
std::string text(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return {};
}

// Like text, but a non-text value stays nullopt, so the status can be left unset.
std::optional<std::string> optionalText(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

}

std::shared_ptr<QVShopInfoViewModel> QVShopInfoViewModel::create()
{
    auto model = std::shared_ptr<QVShopInfoViewModel>(new QVShopInfoViewModel);
    model->makeCommands();
    return model;
}

fnd::Value QVShopInfoViewModel::registCouponList() const
{
    // Anything other than an array is replaced by an empty array.
    return registCoupons().isArray() ? registCoupons() : fnd::Value::array();
}

fnd::Value QVShopInfoViewModel::submitForm() const
{
    // The town is sent under the key "district".
    return fnd::Value::dictionary({ { "name", shopName() }, { "address", shopAddress() }, { "province", province() },
        { "city", city() }, { "county", county() }, { "district", town() }, { "recommendBy", recommendBy() } });
}

void QVShopInfoViewModel::makeCommands()
{
    std::weak_ptr<QVShopInfoViewModel> weak = std::static_pointer_cast<QVShopInfoViewModel>(shared_from_this());
    m_updateCommand = InfoCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // Any empty required field fails at once with a local error before a request is made;
        // store name, town and recommender may be empty.
        for (const auto& required : { self->shopAddress(), self->province(), self->city(), self->county() }) {
            if (required.empty())
                return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVLocalDomain, 0, std::string("请完善商店信息")));
        }
        return QVAccountService::updateShopInfoSignal(self->submitForm())
            .doNext([weak](const fnd::Value& data) {
                // Only a list counts as coupons.
                if (auto self = weak.lock())
                    self->setRegistCoupons(data["registCoupons"].isArray() ? data["registCoupons"] : fnd::Value());
            })
            .ignoreValues()
            .concat(rx::Signal<fnd::Value>::defer([] {
                // Deferred, so login info is fetched only after the update completes; the
                // registered user is then marked complete and takes the new init status, region
                // and status.
                return QVAccountService::loginInfoSignal().doNext([](const fnd::Value& data) {
                    auto user = QVUserViewModel::registryUser();
                    if (!user)
                        return;
                    auto& fields = data["user"];
                    user->setIsInfoComplete(true);
                    user->setInitStatus(fields["initStatus"].intValue());
                    user->setRegionId(fields["regionId"].intValue());
                    user->setStatus(optionalText(fields["status"]));
                });
            }));
    });
    m_shopInfoCommand = InfoCommand::create([weak](const fnd::Value&) {
        return QVAccountService::shopInfo().doNext([weak](const fnd::Value& data) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& store = data["store"];
            // A reply without a store gives empty fields.
            self->setShopName(text(store["title"]));
            self->setShopAddress(text(store["address"]));
            self->setProvince(text(store["province"]));
            self->setCity(text(store["city"]));
            self->setCounty(text(store["county"]));
        });
    });
}
