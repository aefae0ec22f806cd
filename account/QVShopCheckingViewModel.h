#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/gfx/Image.h"
#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>
#include <optional>
#include <string>

// The server's review of the store and the form submitted for it. create() starts the state
// query at once, so status is nil until its reply. status: nil while a query runs, the reply's
// "status" ("submit", "failed", "ok", or any other text for not reviewed), "error" after a failed
// query, "submit" after a successful upload; desc: the reply's "msg". Main thread only.
class QVShopCheckingViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCheckingViewModel, QVBaseViewModel,
        (accessor, std::optional<std::string>, status, setStatus),
        (std::optional<std::string>, desc, setDesc),
        (accessor, std::string, shopName, setShopName),
        (accessor, std::string, province, setProvince),
        (accessor, std::string, city, setCity),
        (accessor, std::string, county, setCounty),
        (accessor, std::string, district, setDistrict),
        (accessor, std::string, address, setAddress));

    using StateCommand = rx::Command<fnd::Value, fnd::Value>;

    // A new model whose state query is already running.
    static std::shared_ptr<QVShopCheckingViewModel> create();

    // Each Command is made on first use, ignores its input and runs once at a time.
    // GET the review state; the execution sends the reply's "data" object.
    std::shared_ptr<StateCommand> queryCheckingState();
    // Checks the form (photo, name, province, address: kQVViewModelDomain -10001 with the first
    // missing one's message, nothing sent), then uploads the fields "province", "city", "county",
    // "district", "address" and "name" with the photo bounded to 500 x 500 points and encoded as
    // JPEG at the lowest quality. The execution sends the reply's "data" object.
    std::shared_ptr<StateCommand> uploadCheckingInfo();
    // GET the store; its "title" and "address" become shopName and address (empty when missing).
    std::shared_ptr<StateCommand> shopInfoCommand();

    // The storefront photo the operator picked on the approval form; the image picker's result
    // is the only thing that sets it. The model never changes it.
    std::shared_ptr<gfx::Image> image() const { return m_image.get(); }
    void setImage(std::shared_ptr<gfx::Image> image) { m_image.set(std::move(image)); }
    rx::Signal<std::shared_ptr<gfx::Image>> imageSignal() const { return m_image.signal(); }

    // Observers hear every assignment, equal or not.
    std::optional<std::string> status() const { return m_status.get(); }
    void setStatus(std::optional<std::string> value) { m_status.set(std::move(value)); }
    rx::Signal<std::optional<std::string>> statusSignal() const { return m_status.signal(); }
    std::string shopName() const { return m_shopName.get(); }
    void setShopName(std::string value) { m_shopName.set(std::move(value)); }
    rx::Signal<std::string> shopNameSignal() const { return m_shopName.signal(); }

    // The area's names and the address; observers hear the current text first.
    std::string province() const { return m_province.get(); }
    void setProvince(std::string value) { m_province.set(std::move(value)); }
    rx::Signal<std::string> provinceSignal() const { return m_province.signal(); }
    std::string city() const { return m_city.get(); }
    void setCity(std::string value) { m_city.set(std::move(value)); }
    rx::Signal<std::string> citySignal() const { return m_city.signal(); }
    std::string county() const { return m_county.get(); }
    void setCounty(std::string value) { m_county.set(std::move(value)); }
    rx::Signal<std::string> countySignal() const { return m_county.signal(); }
    std::string district() const { return m_district.get(); }
    void setDistrict(std::string value) { m_district.set(std::move(value)); }
    rx::Signal<std::string> districtSignal() const { return m_district.signal(); }
    std::string address() const { return m_address.get(); }
    void setAddress(std::string value) { m_address.set(std::move(value)); }
    rx::Signal<std::string> addressSignal() const { return m_address.signal(); }

    // The photo as it is sent: bounded to MaxPhotoSide points on each side, proportions kept,
    // then JPEG at the lowest quality. Empty for no image.
    static fnd::Bytes photoData(const std::shared_ptr<gfx::Image>& image);
    static constexpr int MaxPhotoSide = 500;

protected:
    QVShopCheckingViewModel() = default;

private:
    std::weak_ptr<QVShopCheckingViewModel> weakSelf();
    // The message of the first check the form fails, if any.
    std::optional<std::string> formProblem() const;

    std::shared_ptr<StateCommand> m_queryCheckingState;
    std::shared_ptr<StateCommand> m_uploadCheckingInfo;
    std::shared_ptr<StateCommand> m_shopInfoCommand;
    rx::Property<std::optional<std::string>> m_status;
    rx::Property<std::string> m_shopName;
    rx::Property<std::shared_ptr<gfx::Image>> m_image;
    rx::Property<std::string> m_province;
    rx::Property<std::string> m_city;
    rx::Property<std::string> m_county;
    rx::Property<std::string> m_district;
    rx::Property<std::string> m_address;
};
