#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <string>

// The store-details form: its values, the submit of the required details and the load of the
// stored ones for the read-only display. Areas travel by name. The contact person and telephone
// stay in the form and are never sent. Main thread only.
class QVShopInfoViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopInfoViewModel, QVBaseViewModel,
        (std::int32_t, type, setType),
        (std::string, shopName, setShopName),
        (std::string, shopAddress, setShopAddress),
        (std::string, contacts, setContacts),
        (std::string, tel, setTel),
        (std::string, recommendBy, setRecommendBy),
        (accessor, std::string, province, setProvince),
        (accessor, std::string, city, setCity),
        (accessor, std::string, county, setCounty),
        (accessor, std::string, town, setTown),
        (fnd::Value, registCoupons, setRegistCoupons, "NSArray"));

    using InfoCommand = rx::Command<fnd::Value, fnd::Value>;

    static constexpr std::int32_t TypeEdit = 0;
    static constexpr std::int32_t TypeReadOnly = 1;

    // Both Commands are made at once.
    static std::shared_ptr<QVShopInfoViewModel> create();

    // Input ignored. Address, province, city and county must be filled in, in that order
    // (kQVLocalDomain 0 "请完善商店信息", nothing sent); then POST "/api/store/info" with "name",
    // "address", "province", "city", "county", "district" (the town) and "recommendBy"; the
    // reply's "registCoupons" list is kept (anything else: none); then GET "/api/auth/userInfo"
    // marks the registry's user complete and takes its "initStatus", "regionId" and "status".
    // Values: the user-info reply's "data" object.
    std::shared_ptr<InfoCommand> updateCommand() const { return m_updateCommand; }
    // Input ignored. GET "/api/store/info"; its "store" fills name, address, province, city and
    // county. Values: the reply's "data" object.
    std::shared_ptr<InfoCommand> shopInfoCommand() const { return m_shopInfoCommand; }

    // The chosen area's names; observers hear the current name first, then every assignment.
    std::string province() const { return m_province.get(); }
    void setProvince(std::string value) { m_province.set(std::move(value)); }
    rx::Signal<std::string> provinceSignal() const { return m_province.signal(); }
    std::string city() const { return m_city.get(); }
    void setCity(std::string value) { m_city.set(std::move(value)); }
    rx::Signal<std::string> citySignal() const { return m_city.signal(); }
    std::string county() const { return m_county.get(); }
    void setCounty(std::string value) { m_county.set(std::move(value)); }
    rx::Signal<std::string> countySignal() const { return m_county.signal(); }
    std::string town() const { return m_town.get(); }
    void setTown(std::string value) { m_town.set(std::move(value)); }
    rx::Signal<std::string> townSignal() const { return m_town.signal(); }

    // The coupons of the last successful submit; an empty list when there are none.
    fnd::Value registCouponList() const;

protected:
    QVShopInfoViewModel() = default;

private:
    void makeCommands();
    fnd::Value submitForm() const;

    std::shared_ptr<InfoCommand> m_updateCommand;
    std::shared_ptr<InfoCommand> m_shopInfoCommand;
    rx::Property<std::string> m_province;
    rx::Property<std::string> m_city;
    rx::Property<std::string> m_county;
    rx::Property<std::string> m_town;
};
