/*
 * Implements the review model's three Commands, each built on first use over QVAccountService,
 * with the form check and the photo encoding that the upload uses. The Commands capture the model
 * weakly, so replies arriving after it is released change nothing. status moves from nil to the
 * reply's value or to "error", and a successful upload sets "submit".
 */
#include "account/QVShopCheckingViewModel.h"

#include "core/QVViewModelDomain.h"
#include "net/QVAccountService.h"
#include "platform/foundation/Error.h"
#include "ui/UIImage+Utils.h"

CM_DEFINE_CLASS(QVShopCheckingViewModel)

namespace {

// Strings and numbers become text; any other value, such as a missing key, gives nil.
std::optional<std::string> optionalText(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

std::string text(const fnd::Value& value) { return optionalText(value).value_or(std::string()); }

}

std::shared_ptr<QVShopCheckingViewModel> QVShopCheckingViewModel::create()
{
    auto model = std::shared_ptr<QVShopCheckingViewModel>(new QVShopCheckingViewModel);
    // The query starts immediately, with an ignored input.
    model->queryCheckingState()->execute();
    return model;
}

std::weak_ptr<QVShopCheckingViewModel> QVShopCheckingViewModel::weakSelf()
{
    return std::static_pointer_cast<QVShopCheckingViewModel>(shared_from_this());
}

std::shared_ptr<QVShopCheckingViewModel::StateCommand> QVShopCheckingViewModel::queryCheckingState()
{
    // Built once; later calls return the same Command.
    if (m_queryCheckingState)
        return m_queryCheckingState;
    auto weak = weakSelf();
    m_queryCheckingState = StateCommand::create([weak](const fnd::Value&) {
        // status is nil while a query runs; desc keeps the previous message.
        if (auto self = weak.lock())
            self->setStatus(std::nullopt);
        return QVAccountService::approveStatus()
            .doNext([weak](const fnd::Value& data) {
                if (auto self = weak.lock()) {
                    // The message first, so that observers of the state read the matching one.
                    self->setDesc(optionalText(data["msg"]));
                    self->setStatus(optionalText(data["status"]));
                }
            })
            .doError([weak](const fnd::Error&) {
                if (auto self = weak.lock())
                    self->setStatus(std::string("error"));
            });
    });
    return m_queryCheckingState;
}

std::optional<std::string> QVShopCheckingViewModel::formProblem() const
{
    // The first failing check wins, in this order; city, county and district are not required.
    if (!image())
        return "照片不能为空";
    if (shopName().empty())
        return "请输入商店名称";
    if (province().empty())
        return "请选择商店所在区域";
    if (address().empty())
        return "请填写商店地址";
    return std::nullopt;
}

fnd::Bytes QVShopCheckingViewModel::photoData(const std::shared_ptr<gfx::Image>& image)
{
    if (!image)
        return {};
    auto photo = image;
    auto size = image->size();
    // Resized only when a side exceeds 500 points; for example 1000 x 400 becomes 500 x 200 with
    // proportions kept.
    if (size.width > MaxPhotoSide || size.height > MaxPhotoSide)
        photo = resizeMaxWidth(image, MaxPhotoSide, MaxPhotoSide);
    // A failed resize gives empty bytes rather than sending the original.
    return photo ? photo->jpegData(0.0) : fnd::Bytes();
}

std::shared_ptr<QVShopCheckingViewModel::StateCommand> QVShopCheckingViewModel::uploadCheckingInfo()
{
    if (m_uploadCheckingInfo)
        return m_uploadCheckingInfo;
    auto weak = weakSelf();
    m_uploadCheckingInfo = StateCommand::create([weak](const fnd::Value&) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // A failed check returns an error signal at once, and no request is sent.
        if (auto problem = self->formProblem())
            return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVViewModelDomain, -10001, *problem));

        auto fields = fnd::Value::dictionary({ { "province", self->province() }, { "city", self->city() },
            { "county", self->county() }, { "district", self->district() }, { "address", self->address() },
            { "name", self->shopName() } });
        // Only a successful reply sets status to "submit".
        return QVAccountService::updateShopInfo(fields, photoData(self->image())).doNext([weak](const fnd::Value&) {
            if (auto self = weak.lock())
                self->setStatus(std::string("submit"));
        });
    });
    return m_uploadCheckingInfo;
}

std::shared_ptr<QVShopCheckingViewModel::StateCommand> QVShopCheckingViewModel::shopInfoCommand()
{
    if (m_shopInfoCommand)
        return m_shopInfoCommand;
    auto weak = weakSelf();
    m_shopInfoCommand = StateCommand::create([weak](const fnd::Value&) {
        return QVAccountService::shopInfo().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock()) {
                // A missing "store" object gives empty name and address through text().
                auto& store = data["store"];
                self->setShopName(text(store["title"]));
                self->setAddress(text(store["address"]));
            }
        });
    });
    return m_shopInfoCommand;
}
