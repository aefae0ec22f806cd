/*
 * Drives QVShopCheckingViewModel against a loopback server. It covers the status query that a new
 * model starts at once, the form checks that guard the photo upload, how the photo is resized and
 * encoded as JPEG, and the store load that fills only the name and address. SetUp routes a default
 * state reply with status "failed" and an accepting upload reply, so readyModel can wait for the
 * first query before a test reroutes anything. Each test reroutes a path before executing the
 * command under test, then reads back what the server received through requestsTo.
 */
#include "account/QVShopCheckingViewModel.h"

#include "core/QVViewModelDomain.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Screen.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// These paths serve both for routing replies and for counting requests through requestsTo, so they
// must match the paths the model actually requests.
const char* const StatePath = "/api/store/approveStatus";
const char* const UploadPath = "/api/store/upload";
const char* const StorePath = "/api/store/info";

// A photo at scale 1 with stripes of colour, so that its encoding has something to compress.
std::shared_ptr<gfx::Image> photo(double width, double height)
{
    // The canvas has scale 1, so the image's pixel size equals the size asked for; the unscaled
    // size cases rely on this.
    auto canvas = gfx::Canvas::create({ width, height }, 1.0);
    auto painter = canvas->painter();
    // Stripes are 7 points wide and the last may run past the edge; for width 10, stripes start at
    // x=0 and x=7, and the second covers 7 to 14.
    for (int x = 0; x < static_cast<int>(width); x += 7) {
        painter.setFillColor(gfx::Color((x % 255) / 255.0, ((x * 3) % 255) / 255.0, 0.4));
        painter.fillRect({ static_cast<double>(x), 0, 7, height });
    }
    return canvas->makeImage();
}

class QVShopCheckingViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // Default state reply, so after readyModel every test starts from status "failed" with
        // desc "照片不清晰", values later tests expect to survive failures.
        server->route("GET", StatePath, Reply::json(R"({"data":{"code":200,"status":"failed","msg":"照片不清晰"}})"));
        // Default upload reply; the upload tests expect its data object {"code":200} as the
        // command's single value.
        server->route("POST", UploadPath, Reply::json(R"({"data":{"code":200}})"));
    }

    std::shared_ptr<QVShopCheckingViewModel> readyModel()
    {
        // create() starts the state query by itself, so waiting until queryCheckingState stops
        // executing means status and desc already hold the default reply.
        auto model = QVShopCheckingViewModel::create();
        EXPECT_TRUE(runUntil([&] { return !model->queryCheckingState()->isExecuting(); }, 600));
        return model;
    }

    void fillForm(QVShopCheckingViewModel& model)
    {
        // A 400 x 300 photo stays within the 500-point bound and would be sent unscaled.
        model.setImage(photo(400, 300));
        model.setShopName("好邻居便利店");
        model.setProvince("上海市");
        model.setCity("上海市");
        model.setCounty("浦东新区");
        model.setDistrict("张江镇");
        model.setAddress("碧波路 1 号");
    }
};

TEST_F(QVShopCheckingViewModelTest, ANewModelQueriesTheStateAtOnceAndIsNilUntilTheReply)
{
    // hold keeps the state reply back until gate->release(), so the checks up to then see the
    // model while its first query is still running.
    auto gate = server->hold("GET", StatePath, Reply::json(R"({"data":{"code":200,"status":"failed","msg":"照片不清晰"}})"));
    auto model = QVShopCheckingViewModel::create();
    EXPECT_TRUE(model->queryCheckingState()->isExecuting());
    EXPECT_EQ(model->status(), std::nullopt);
    EXPECT_EQ(model->desc(), std::nullopt);
    EXPECT_EQ(model->shopName(), "");
    EXPECT_EQ(model->province(), "");
    EXPECT_EQ(model->address(), "");
    EXPECT_EQ(model->image(), nullptr);

    std::vector<std::optional<std::string>> heard;
    // A new subscriber first hears the current value (nil here), then "failed" once the reply
    // lands; heard must hold exactly those two.
    auto observation = model->statusSignal().subscribeNext([&](const std::optional<std::string>& s) { heard.push_back(s); });
    ASSERT_TRUE(gate->waitForArrival());
    gate->release();
    ASSERT_TRUE(runUntil([&] { return model->status().has_value(); }, 600));
    EXPECT_EQ(model->status(), "failed");
    EXPECT_EQ(model->desc(), "照片不清晰");
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>> { std::nullopt, std::string("failed") }));
    // One request only: create() queries once, and subscribing does not query again.
    EXPECT_EQ(server->requestsTo(StatePath).size(), 1u);
    observation->dispose();
}

TEST_F(QVShopCheckingViewModelTest, EachQueryClearsTheStateAndAFailureLeavesErrorWithTheOldMessage)
{
    auto model = readyModel();
    ASSERT_EQ(model->desc(), "照片不清晰");

    // A 500 with an empty body makes the next query fail.
    server->route("GET", StatePath, Reply::json("{}", 500));
    std::vector<std::optional<std::string>> heard;
    // skip(1) drops the value replayed on subscription, so heard holds only what this query emits:
    // nil at its start, then "error".
    auto observation = model->statusSignal().skip(1).subscribeNext([&](const std::optional<std::string>& s) { heard.push_back(s); });
    std::vector<fnd::Error> errors;
    auto errorWatch = model->queryCheckingState()->errors().subscribeNext([&](const fnd::Error& e) { errors.push_back(e); });

    // The status check right after execute runs before finish waits for the reply, so it sees the
    // state cleared at the start of the query.
    auto r = receive(model->queryCheckingState()->execute());
    EXPECT_EQ(model->status(), std::nullopt) << "nil as soon as the query starts";
    ASSERT_TRUE(finish(r));
    EXPECT_TRUE(r->error);
    EXPECT_EQ(errors.size(), 1u);
    // On failure the status becomes "error" while desc keeps the previous reply's message.
    EXPECT_EQ(model->status(), "error");
    EXPECT_EQ(model->desc(), "照片不清晰");
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>> { std::nullopt, std::string("error") }));

    // A reply without the entries reads as nil for both.
    server->route("GET", StatePath, Reply::json(R"({"data":{"code":200}})"));
    auto again = receive(model->queryCheckingState()->execute());
    ASSERT_TRUE(finish(again));
    // The command's value is the reply's data object, here {"code":200} with neither status nor
    // msg.
    EXPECT_EQ(again->values, std::vector<Value> { json(R"({"code":200})") });
    EXPECT_EQ(model->status(), std::nullopt);
    EXPECT_EQ(model->desc(), std::nullopt);
    observation->dispose();
    errorWatch->dispose();
}

TEST_F(QVShopCheckingViewModelTest, TheUploadChecksTheFormInOrderAndSendsNothingOnAFailure)
{
    struct Case {
        const char* name;
        bool image;
        const char* shopName;
        const char* province;
        const char* address;
        const char* message;
    };
    // The checks run photo, name, province, address in that order, and each case leaves one
    // earlier requirement unmet; e.g. the second case fills all the text but has no photo, so it
    // still gets the photo message.
    const Case cases[] = {
        { "nothing at all", false, "", "", "", "照片不能为空" },
        { "everything but the photo", false, "店", "上海市", "路", "照片不能为空" },
        { "no name", true, "", "上海市", "路", "请输入商店名称" },
        { "a photo and a name but no province", true, "店", "", "路", "请选择商店所在区域" },
        { "no address", true, "店", "上海市", "", "请填写商店地址" },
    };
    auto model = readyModel();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // City, county and district stay empty in every case, yet the "no address" case gets the
        // address message, so none of them is checked ahead of the address.
        model->setImage(c.image ? photo(10, 10) : nullptr);
        model->setShopName(c.shopName);
        model->setProvince(c.province);
        model->setAddress(c.address);
        auto r = receive(model->uploadCheckingInfo()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error);
        EXPECT_EQ(r->error->domain(), kQVViewModelDomain);
        // Every form failure carries the same domain and code; only the localized text tells the
        // cases apart.
        EXPECT_EQ(r->error->code(), -10001);
        EXPECT_EQ(r->error->localizedDescription(), c.message);
        // A rejected upload leaves the status from the initial query.
        EXPECT_EQ(model->status(), "failed") << "nothing changes";
    }
    // After drain, the server must hold no upload request at all.
    drain();
    EXPECT_TRUE(server->requestsTo(UploadPath).empty());
}

TEST_F(QVShopCheckingViewModelTest, ThePhotoIsBoundedToFiveHundredPointsAndSentWithTheSixFields)
{
    const double screenScale = ui::Screen::mainScreen().scale();
    struct Case {
        double width, height;
        double sentWidth, sentHeight; // points
        double sentScale;
    };
    // A photo whose longer side is above 500 points is scaled so that side becomes 500, then
    // rendered at screen scale; one at or below 500 goes out at scale 1. E.g. 300 x 1200: the
    // factor 500/1200 gives 125 x 500 points, so the JPEG is 125·s by 500·s pixels; 501 x 100
    // already crosses the bound.
    const Case cases[] = {
        { 1000, 400, 500, 200, screenScale },
        { 400, 300, 400, 300, 1 },
        { 300, 1200, 125, 500, screenScale },
        { 500, 500, 500, 500, 1 },
        { 501, 100, 500, 100, screenScale },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A fresh model per case means one state query per case, which the final request count
        // relies on.
        auto model = readyModel();
        fillForm(*model);
        auto image = photo(c.width, c.height);
        model->setImage(image);
        std::size_t before = server->requestsTo(UploadPath).size();

        auto r = receive(model->uploadCheckingInfo()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        EXPECT_EQ(r->values, std::vector<Value> { json(R"({"code":200})") });
        EXPECT_EQ(model->status(), "submit");
        // Resizing does not replace the model's image: image() still returns the pointer that was
        // set.
        EXPECT_EQ(model->image(), image) << "the picked photo itself is kept as it was";

        auto uploads = server->requestsTo(UploadPath);
        ASSERT_EQ(uploads.size(), before + 1);
        auto& request = uploads.back();
        auto file = request.part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileName, "shopImage.jpg");
        auto sent = gfx::Image::decode(std::vector<std::uint8_t>(file->content.begin(), file->content.end()));
        ASSERT_TRUE(sent);
        // The expected pixel size is points times scale, truncated by the int cast.
        EXPECT_EQ(sent->pixelWidth(), static_cast<int>(c.sentWidth * c.sentScale));
        EXPECT_EQ(sent->pixelHeight(), static_cast<int>(c.sentHeight * c.sentScale));
        // FF D8 is the JPEG start-of-image marker.
        EXPECT_EQ(static_cast<unsigned char>(file->content[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(file->content[1]), 0xD8) << "a JPEG";

        std::vector<std::string> names;
        for (auto& part : request.parts)
            names.push_back(part.name);
        std::sort(names.begin(), names.end());
        // Seven parts: the photo as file plus six text fields; sorting the names makes the check
        // independent of part order.
        EXPECT_EQ(names, (std::vector<std::string> { "address", "city", "county", "district", "file", "name", "province" }));
        EXPECT_EQ(request.part("name")->content, "好邻居便利店");
        EXPECT_EQ(request.part("province")->content, "上海市");
        EXPECT_EQ(request.part("city")->content, "上海市");
        EXPECT_EQ(request.part("county")->content, "浦东新区");
        EXPECT_EQ(request.part("district")->content, "张江镇");
        EXPECT_EQ(request.part("address")->content, "碧波路 1 号");
    }
    EXPECT_EQ(server->requestsTo(StatePath).size(), std::size(cases)) << "one query per model; an upload asks nothing more";
}

TEST_F(QVShopCheckingViewModelTest, ThePhotoIsEncodedAtTheLowestQuality)
{
    auto image = photo(400, 300);
    // photoData is static and needs no model; its bytes must equal jpegData(0.0), come out smaller
    // than quality 0.5, and be empty for a null image.
    auto sent = QVShopCheckingViewModel::photoData(image);
    ASSERT_FALSE(sent.empty());
    EXPECT_LT(sent.size(), image->jpegData(0.5).size());
    EXPECT_EQ(sent, image->jpegData(0.0));
    EXPECT_TRUE(QVShopCheckingViewModel::photoData(nullptr).empty());
}

TEST_F(QVShopCheckingViewModelTest, AFailedUploadLeavesTheStateAlone)
{
    auto model = readyModel();
    fillForm(*model);
    // A code of 500 inside data fails the upload, and the status stays "failed" instead of
    // becoming "submit".
    server->route("POST", UploadPath, Reply::json(R"({"data":{"code":500,"desc":"上传失败"}})"));
    auto r = receive(model->uploadCheckingInfo()->execute());
    ASSERT_TRUE(finish(r));
    EXPECT_TRUE(r->error);
    EXPECT_EQ(model->status(), "failed");
}

TEST_F(QVShopCheckingViewModelTest, TheStoreLoadTakesNameAndAddressOnly)
{
    struct Case {
        const char* reply;
        const char* shopName;
        const char* address;
    };
    // Only title and address are taken from store, and an absent key reads as an empty string; the
    // province in the first reply leaves the form's province untouched.
    const Case cases[] = {
        { R"({"data":{"code":200,"store":{"title":"好邻居","address":"碧波路 1 号","province":"江苏省"}}})", "好邻居", "碧波路 1 号" },
        { R"({"data":{"code":200,"store":{"address":"碧波路 2 号"}}})", "", "碧波路 2 号" },
        { R"({"data":{"code":200}})", "", "" },
    };
    auto model = readyModel();
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        fillForm(*model);
        auto image = model->image();
        server->route("GET", StorePath, Reply::json(c.reply));
        auto r = receive(model->shopInfoCommand()->execute());
        ASSERT_TRUE(finish(r));
        // The command's value is the reply's data object as parsed.
        EXPECT_EQ(r->values, std::vector<Value> { json(c.reply)["data"] });
        EXPECT_EQ(model->shopName(), c.shopName);
        EXPECT_EQ(model->address(), c.address);
        EXPECT_EQ(model->province(), "上海市");
        EXPECT_EQ(model->district(), "张江镇");
        EXPECT_EQ(model->image(), image);
    }

    fillForm(*model);
    // A failed load changes nothing: the name and address refilled just above survive.
    server->route("GET", StorePath, Reply::json("{}", 500));
    auto failed = receive(model->shopInfoCommand()->execute());
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(model->shopName(), "好邻居便利店");
    EXPECT_EQ(model->address(), "碧波路 1 号");
}

}
