/*
 * Drives the address list screen and the add and edit form through a window built by
 * MePageFixture, with the loopback server answering the book's requests. Tests open the list from
 * the UserCenter storyboard, wait for its book to load, then tap rows, the bar button and the form
 * buttons. They read cells, HUDs, alerts, banners and screenshots. A Look captures a row's colour
 * styles and trailing image; from these the tests tell the default row from the others and normal
 * mode from edit mode. Posting kNetworkReachable checks when the list loads again.
 */
#include "account/QVAddressCell.h"
#include "account/QVAddressEditController.h"
#include "account/QVAddressManagerController.h"
#include "core/QVGlobalData.h"
#include "platform/net/URLError.h"
#include "tests/account/MePageFixture.h"
#include "ui/UIColor+TRBK.h"

#include <cmath>

using Reply = LoopbackServer::Reply;
using fnd::Value;

CM_DEFINE_CLASS(StandInScreen)

namespace {

const char* const ListPath = "/api/store/receiveInfos";
const char* const SavePath = "/api/store/receiveInfo";

// These are the same ids 1 to 3 as the book tests use, with longer addresses for the cells.
const char* const ThreeAddresses = R"({"data":{"code":200,"receiveInfos":[
    {"infoId":1,"storeId":42,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区世纪大道一号"},
    {"infoId":2,"storeId":42,"contacts":"王二","tel":"13800000002","address":"上海市徐汇区漕溪北路二号"},
    {"infoId":3,"storeId":42,"contacts":"王三","tel":"13800000003","address":"上海市静安区南京西路三号"}]}})";

class QVAddressScreensTest : public MePageFixture {
protected:
    void SetUp() override
    {
        MePageFixture::SetUp();
        global->setUserId(42);
        // Each test starts from the three-address reply unless it reroutes this path.
        server->route("GET", ListPath, Reply::json(ThreeAddresses));
    }

    // The list as the settings page opens it: from the storyboard, without a book.
    std::shared_ptr<QVAddressManagerController> openList(std::shared_ptr<QVAddressManagerViewModel> book = nullptr)
    {
        // With a null book the controller loads its own. A handed-over book is used as it is.
        auto list = QVBaseViewController::controllerWithViewModel<QVAddressManagerController>(book, "UserCenter");
        EXPECT_TRUE(list);
        showRoot(list);
        return list;
    }

    bool loaded(const std::shared_ptr<QVAddressManagerController>& list)
    {
        // The wait is bounded, so a load that never finishes fails the test instead of hanging.
        // Settling afterwards lets the table redraw with the loaded rows.
        bool done = runUntil([&] { return list->viewModel()->hasAddressBook(); }, 60);
        settle();
        return done;
    }

    std::shared_ptr<QVAddressCell> row(const std::shared_ptr<QVAddressManagerController>& list, std::ptrdiff_t index)
    {
        // Layout runs first so the table has made its cells. The cast yields null when the row has
        // no QVAddressCell.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVAddressCell>(list->addressTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }

    // Contact colour, address colour and end image of a row.
    struct Look {
        int contacts;
        int address;
        std::shared_ptr<gfx::Image> image;
    };
    Look look(const std::shared_ptr<QVAddressManagerController>& list, std::ptrdiff_t index)
    {
        auto cell = row(list, index);
        EXPECT_TRUE(cell);
        // A missing cell has already failed the EXPECT above; an empty Look keeps the caller from
        // dereferencing it.
        if (!cell)
            return {};
        // In every row the tel label has the same style as the contacts label, so Look records
        // only the contacts style.
        EXPECT_EQ(cell->telLabel()->fontColorStyle(), cell->contactsLabel()->fontColorStyle());
        return { cell->contactsLabel()->fontColorStyle(), cell->addressLabel()->fontColorStyle(), cell->accessImageView()->image() };
    }

    // The list's 添加 tapped: the new address form on top.
    std::shared_ptr<QVAddressEditController> tapAdd(const std::shared_ptr<QVAddressManagerController>& list)
    {
        // A touch-up-inside event stands in for a tap on the 添加 button.
        list->addAddressBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        return std::dynamic_pointer_cast<QVAddressEditController>(top());
    }

    static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text)
    {
        // Becoming first responder before inserting text makes the form react as to typing, and
        // the save button's enabling depends on that.
        field->becomeFirstResponder();
        field->insertText(text);
    }
    static void type(const std::shared_ptr<ui::TextView>& view, const std::string& text)
    {
        view->becomeFirstResponder();
        view->insertText(text);
    }
};

}

TEST_F(QVAddressScreensTest, TheListLoadsItsOwnBookMarksTheDefaultAndChoosesAnotherOnATap)
{
    // The reply is held so that the load is still running when the screen shows.
    auto gate = server->hold("GET", ListPath, Reply::json(ThreeAddresses));
    auto list = openList();
    EXPECT_EQ(list->title(), "收货地址");
    EXPECT_EQ(hudTexts(list->view()).size(), 1u) << "a HUD while the book loads";
    gate->release();
    ASSERT_TRUE(loaded(list));
    EXPECT_TRUE(hudTexts(list->view()).empty());
    // A successful load leaves the reload placeholder hidden.
    EXPECT_TRUE(list->reloadView()->isHidden());
    EXPECT_EQ(list->addressTableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(list->addressTableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 100);
    EXPECT_EQ(list->barBtn()->title(), "编辑");
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->barBtn());

    auto cell = row(list, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contactsLabel()->text(), "王一");
    EXPECT_EQ(cell->telLabel()->text(), "13800000001");
    EXPECT_EQ(cell->addressLabel()->text(), "上海市浦东新区世纪大道一号");
    auto selected = gfx::Image::named("selectedAddress");
    ASSERT_TRUE(selected) << "the artwork ships";
    auto first = look(list, 0);
    // Here the default row has contacts style 7 and the selectedAddress image. Other rows have 6,
    // address style 4 and no image.
    EXPECT_EQ(first.contacts, 7);
    EXPECT_EQ(first.image, selected);
    auto other = look(list, 1);
    EXPECT_EQ(other.contacts, 6);
    EXPECT_EQ(other.address, 4);
    EXPECT_EQ(other.image, nullptr);

    // hasDetail checks that the screenshot drew actual content, not an empty frame.
    auto shot = renderScreenshot(*window, "QVAddressManagerController-normal");
    ASSERT_TRUE(hasDetail(shot));

    // Outside edit mode a tap makes the row the default at once; the list stays.
    list->addressTableView()->tap(ui::IndexPath::forRow(2, 0));
    settle();
    EXPECT_EQ(top(), list);
    EXPECT_EQ(list->viewModel()->defaultAddress()->infoId(), 3);
    EXPECT_EQ(look(list, 2).contacts, 7);
    EXPECT_EQ(look(list, 2).image, selected);
    EXPECT_EQ(look(list, 0).contacts, 6);
    EXPECT_EQ(look(list, 0).image, nullptr);
    // The new default is visible in the cells without a second GET.
    EXPECT_EQ(server->requestsTo(ListPath).size(), 1u) << "choosing loads nothing";
}

TEST_F(QVAddressScreensTest, EditModeStylesEveryRowAlikeAndATapOpensTheFormOnTheSameBook)
{
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    // The bar button toggles edit mode and switches its title between 编辑 and 完成.
    list->barBtn()->tap();
    settle();
    EXPECT_TRUE(list->editStyle());
    EXPECT_EQ(list->barBtn()->title(), "完成");
    auto arrow = gfx::Image::named("goto");
    ASSERT_TRUE(arrow);
    // In edit mode the default row looks like every other row, with the goto arrow image.
    for (std::ptrdiff_t i = 0; i < 3; ++i) {
        auto l = look(list, i);
        EXPECT_EQ(l.contacts, 6) << i;
        EXPECT_EQ(l.address, 4) << i;
        EXPECT_EQ(l.image, arrow) << i;
    }
    auto shot = renderScreenshot(*window, "QVAddressManagerController-editing");
    ASSERT_TRUE(hasDetail(shot));

    list->addressTableView()->tap(ui::IndexPath::forRow(1, 0));
    settle();
    auto form = std::dynamic_pointer_cast<QVAddressEditController>(top());
    ASSERT_TRUE(form);
    // The form gets the row's own entry object and the list's book, so saving changes the list's
    // book directly.
    EXPECT_EQ(form->viewModel(), list->viewModel()->addressBook()[1]);
    EXPECT_EQ(form->addressManagerViewModel(), list->viewModel());
    EXPECT_EQ(list->viewModel()->defaultAddress()->infoId(), 1) << "a tap in edit mode chooses nothing";

    // After the form is popped and edit mode is left, the default row gets its selectedAddress
    // image back.
    navigation->popViewController(false);
    settle();
    list->barBtn()->tap();
    settle();
    EXPECT_FALSE(list->editStyle());
    EXPECT_EQ(list->barBtn()->title(), "编辑");
    EXPECT_EQ(look(list, 0).image, gfx::Image::named("selectedAddress"));
}

TEST_F(QVAddressScreensTest, AHandedOverBookThatHoldsItsListIsNotLoadedAgain)
{
    auto book = QVAddressManagerViewModel::create();
    auto r = receive(book->addresses()->execute(Value()));
    ASSERT_TRUE(finish(r));
    ASSERT_EQ(server->requestsTo(ListPath).size(), 1u);
    auto list = openList(book);
    EXPECT_EQ(list->viewModel(), book);
    // A book that already holds its list gets no HUD, shows its rows at once, and no second GET is
    // made even after the queue drains.
    EXPECT_TRUE(hudTexts(list->view()).empty());
    EXPECT_EQ(list->addressTableView()->numberOfRowsInSection(0), 3);
    drain();
    EXPECT_EQ(server->requestsTo(ListPath).size(), 1u);
}

TEST_F(QVAddressScreensTest, AServerFailureShowsOnlyTheBannerAndAReturningNetworkDoesNotReload)
{
    // HTTP 500 is not a missing connection, so only the banner shows; the reload placeholder stays
    // hidden and network return loads nothing.
    server->route("GET", ListPath, Reply::json("{}", 500));
    auto list = openList();
    ASSERT_TRUE(runUntil([] { return kit::BannerMessage::currentBanner() != nullptr; }, 60));
    settle();
    auto banner = kit::BannerMessage::currentBanner();
    EXPECT_EQ(banner->title(), "500 服务器遇到错误，无法完成请求");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);
    EXPECT_TRUE(hudTexts(list->view()).empty());
    EXPECT_TRUE(list->reloadView()->isHidden());

    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    drain();
    EXPECT_EQ(server->requestsTo(ListPath).size(), 1u);
}

TEST_F(QVAddressScreensTest, AMissingConnectionShowsTheReloadPlaceholderUntilTheNetworkReturns)
{
    // The loopback server cannot make the platform report -1009: the screen gets the error as
    // the book's Command hands it over.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"receiveInfos":[]}})"));
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    auto offline = fnd::Error::make(net::URLError::Domain, net::URLError::NotConnectedToInternet, "网络请求失败，请检查您的网络配置");
    // Only the URLError domain together with NotConnectedToInternet counts. Another URLError code,
    // or the same number under another domain, is rejected.
    EXPECT_TRUE(QVAddressManagerController::isNotConnectedError(offline));
    EXPECT_FALSE(QVAddressManagerController::isNotConnectedError(fnd::Error::make(net::URLError::Domain, net::URLError::TimedOut)));
    EXPECT_FALSE(QVAddressManagerController::isNotConnectedError(fnd::Error::make("Other", -1009)));
    list->addressesDidFail(offline);
    settle();
    EXPECT_FALSE(list->reloadView()->isHidden());
    EXPECT_DOUBLE_EQ(list->reloadView()->alpha(), 1);
    auto shot = renderScreenshot(*window, "QVAddressManagerController-reload");
    ASSERT_TRUE(hasDetail(shot));

    // The connection comes back: the book loads by itself and the placeholder goes.
    server->route("GET", ListPath, Reply::json(ThreeAddresses));
    // The placeholder is hidden before the run loop turns, so hiding happens inside the post. The
    // load it starts is the second GET.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    EXPECT_TRUE(list->reloadView()->isHidden());
    ASSERT_TRUE(runUntil([&] { return list->viewModel()->addressBook().size() == 3; }, 60));
    EXPECT_EQ(server->requestsTo(ListPath).size(), 2u);

    // The placeholder's button loads again too.
    list->addressesDidFail(offline);
    settle();
    ASSERT_FALSE(list->reloadView()->isHidden());
    std::shared_ptr<ui::Button> reloadButton;
    // Searches reloadView's whole subtree; if several buttons were found, the last one visited
    // would be used.
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& view) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            reloadButton = button;
        for (auto& sub : view->subviews())
            find(sub);
    };
    find(list->reloadView());
    ASSERT_TRUE(reloadButton);
    reloadButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The button hides the placeholder at once and starts the third GET.
    EXPECT_TRUE(list->reloadView()->isHidden());
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(ListPath).size() == 3; }, 60));
    drain();

    // Once the screen is gone a returning connection loads nothing.
    std::weak_ptr<QVAddressManagerController> gone = list;
    // Every strong reference to the screen is dropped: the list, the root view controller,
    // navigation and tabs.
    list.reset();
    window->setRootViewController(nullptr);
    navigation.reset();
    tabs.reset();
    settle();
    // An expired pointer shows the screen's network observation does not keep it alive. The post
    // then makes no fourth GET.
    EXPECT_TRUE(gone.expired());
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    drain();
    EXPECT_EQ(server->requestsTo(ListPath).size(), 3u);
}

TEST_F(QVAddressScreensTest, AddingEnablesSaveOnlyWithThreeInputsAndReturnsWithTheNewDefaultAtTheEnd)
{
    // The new address gets id 9 from this reply.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200,"infoId":9}})"));
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    auto form = tapAdd(list);
    ASSERT_TRUE(form);
    // The add form has no entry of its own but shares the list's book.
    EXPECT_EQ(form->viewModel(), nullptr);
    EXPECT_EQ(form->addressManagerViewModel(), list->viewModel());
    // Both constraints at 0 collapse the delete button and its top gap for a new address.
    EXPECT_EQ(form->deleteBtnHeight()->constant(), 0);
    EXPECT_EQ(form->topHeight()->constant(), 0);
    EXPECT_EQ(form->delBtn()->frame().height(), 0) << "the delete button takes no room";
    EXPECT_EQ(form->addressTextView()->placeholder(), "请输入详细地址");
    EXPECT_EQ(form->addressTextView()->placeholderColor(), C4());
    EXPECT_EQ(form->contactsTextField()->tintColor(), C6());

    EXPECT_FALSE(form->saveBtn()->isEnabled());
    // Save is enabled only when all three inputs are non-empty; a lone space counts, and clearing
    // one input disables it again.
    type(form->contactsTextField(), " ");
    type(form->telTextField(), "13900000009");
    EXPECT_FALSE(form->saveBtn()->isEnabled()) << "the address is still empty";
    type(form->addressTextView(), "杭州市西湖区文三路九号");
    EXPECT_TRUE(form->saveBtn()->isEnabled()) << "a single blank counts as content";
    form->contactsTextField()->clear();
    EXPECT_FALSE(form->saveBtn()->isEnabled());
    type(form->contactsTextField(), "李九");
    EXPECT_TRUE(form->saveBtn()->isEnabled());
    // Resetting the keyboard and ending editing keep the keyboard out of the screenshot.
    ui::Keyboard::shared().resetForTesting();
    form->view()->endEditing(true);
    settle();
    auto shot = renderScreenshot(*window, "QVAddressEditController-adding");
    ASSERT_TRUE(hasDetail(shot));

    form->saveBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // While the save runs, the form shows one HUD; the list returns once the request succeeds.
    EXPECT_EQ(hudTexts(form->view()).size(), 1u);
    ASSERT_TRUE(runUntil([&] { return top() == list; }, 60));
    settle();
    auto posted = server->requestsTo(SavePath);
    ASSERT_EQ(posted.size(), 1u);
    auto body = Value::parseJson(posted[0].body).value_or(Value());
    // An add posts exactly the three inputs, without infoId or isUpdate.
    EXPECT_EQ(body, Value::dictionary({ { "contacts", "李九" }, { "tel", "13900000009" }, { "address", "杭州市西湖区文三路九号" } }))
        << posted[0].body;
    auto& book = list->viewModel()->addressBook();
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book.back()->infoId(), 9);
    EXPECT_EQ(list->viewModel()->defaultAddress(), book.back());
    // The new last row is drawn as default, style 7, from the book without a reload.
    EXPECT_EQ(look(list, 3).contacts, 7) << "the list shows the new default without loading";
    EXPECT_EQ(server->requestsTo(ListPath).size(), 1u);
}

TEST_F(QVAddressScreensTest, EditingSendsTheFormAndAFailureKeepsTheFormWithAnAlert)
{
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    // The tap on row 1 comes while edit mode is on, so it opens the form prefilled from entry 2
    // instead of choosing a default.
    list->barBtn()->tap();
    list->addressTableView()->tap(ui::IndexPath::forRow(1, 0));
    settle();
    auto form = std::dynamic_pointer_cast<QVAddressEditController>(top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->contactsTextField()->text(), "王二");
    EXPECT_EQ(form->telTextField()->text(), "13800000002");
    EXPECT_EQ(form->addressTextView()->text(), "上海市徐汇区漕溪北路二号");
    EXPECT_TRUE(form->saveBtn()->isEnabled());
    // For an existing address the delete button is visible and takes room.
    EXPECT_GT(form->delBtn()->frame().height(), 0);
    EXPECT_FALSE(form->delBtn()->isHidden());
    auto shot = renderScreenshot(*window, "QVAddressEditController-editing");
    ASSERT_TRUE(hasDetail(shot));

    // A failure: an alert with the error's description, the form stays with its inputs.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":-1,"desc":"地址过长"}})"));
    // insertText appends to the existing address, giving the text checked below.
    type(form->addressTextView(), "A座");
    form->saveBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }, 60));
    settle();
    auto alert = shownAlert();
    EXPECT_EQ(alert->title(), "地址修改失败, 请稍后重试");
    EXPECT_EQ(alert->message(), "地址过长");
    EXPECT_EQ(actionTitles(*alert), std::vector<std::string> { "确定" });
    EXPECT_TRUE(hudTexts(form->view()).empty());
    alert->tapAction(0);
    settle();
    EXPECT_EQ(top(), form) << top()->className();
    // The form keeps what was typed, while the book's entry is unchanged.
    EXPECT_EQ(form->addressTextView()->text(), "上海市徐汇区漕溪北路二号A座");
    EXPECT_EQ(list->viewModel()->addressBook()[1]->address(), "上海市徐汇区漕溪北路二号") << "a failure changes nothing";

    // An edit reply needs no infoId; the form's id 2 and isUpdate "true" are posted along with the
    // inputs.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    form->saveBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return top() == list; }, 60));
    auto posted = server->requestsTo(SavePath);
    ASSERT_EQ(posted.size(), 2u);
    auto body = Value::parseJson(posted[1].body).value_or(Value());
    EXPECT_EQ(body, Value::dictionary({ { "infoId", 2 }, { "contacts", "王二" }, { "tel", "13800000002" },
                        { "address", "上海市徐汇区漕溪北路二号A座" }, { "isUpdate", "true" } }))
        << posted[1].body;
    EXPECT_EQ(list->viewModel()->addressBook()[1]->address(), "上海市徐汇区漕溪北路二号A座");
    // After a successful edit, entry 2 in the book has the new address and becomes the default.
    EXPECT_EQ(list->viewModel()->defaultAddress()->infoId(), 2) << "the edited address becomes the default";
}

// An address longer than its text view holds scrolls inside it: the form under it, 保存 and all,
// draws as with a one-line address, and what is saved is every character typed. The seven lines
// used to be drawn down over the form, the sixth and seventh around the 保存 button.
TEST_F(QVAddressScreensTest, ALongAddressStaysInsideItsViewAndIsSavedWhole)
{
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200,"infoId":9}})"));
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    auto form = tapAdd(list);
    ASSERT_TRUE(form);
    type(form->contactsTextField(), "李九");
    type(form->telTextField(), "13900000009");
    // Hides the keyboard and renders the screen, then collects every pixel row from the text
    // view's bottom edge down. Point coordinates are doubled to match the screenshot's pixels.
    auto formBelow = [&] {
        ui::Keyboard::shared().resetForTesting();
        form->view()->endEditing(true);
        settle();
        auto shot = renderScreenshot(*window, "QVAddressEditController-address");
        EXPECT_TRUE(shot);
        // From the text view's bottom edge down: the rest of the form and the button.
        auto address = form->addressTextView();
        double below = address->convertRectToView(address->bounds(), nullptr).maxY();
        std::vector<std::uint32_t> pixels;
        for (int y = int(std::ceil(below * 2)); shot && y < shot->pixelHeight(); ++y)
            for (int x = 0; x < shot->pixelWidth(); ++x)
                pixels.push_back(shot->pixelAt(x, y));
        return pixels;
    };

    const std::string first = "上海市浦东新区张江高科技园区碧波路六百九十号";
    type(form->addressTextView(), first);
    // Baseline pixels below the view while the address still fits.
    auto oneLine = formBelow();
    std::string typed = first;
    const std::string more = "三号楼四层东侧收货平台, Room 1203, Building 7, 690 Bibo Road, 近蔡伦路入口请电话联系仓库管理员王先生";
    type(form->addressTextView(), more);
    typed += more;
    type(form->addressTextView(), more);
    typed += more;
    auto view = form->addressTextView();
    // The content is more than three line heights taller than the view, so the view must scroll
    // instead of growing.
    ASSERT_GT(view->contentSize().height, view->bounds().height() + 3 * view->font().lineHeight()) << "seven lines or more";
    // Identical pixels below the view mean the long text neither pushed the form down nor drew
    // over it.
    EXPECT_TRUE(formBelow() == oneLine) << "the form below the address and its 保存 button draw as with a one-line address";
    EXPECT_EQ(view->text(), typed);

    // Scrolled back to its start by a drag, it still holds every character.
    view->dragBy(0, 400);
    settle();
    EXPECT_EQ(view->contentOffset().y, 0);
    form->saveBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return top() == list; }, 60));
    auto posted = server->requestsTo(SavePath);
    ASSERT_EQ(posted.size(), 1u);
    auto body = Value::parseJson(posted[0].body).value_or(Value());
    EXPECT_EQ(body, Value::dictionary({ { "contacts", "李九" }, { "tel", "13900000009" }, { "address", typed } })) << posted[0].body;
}

TEST_F(QVAddressScreensTest, DeletingAsksFirstAndACancelKeepsTheAddress)
{
    // Only entry 1's delete route exists; the confirmed delete below posts there.
    server->route("POST", "/api/store/receiveInfo/delete/1", Reply::json(R"({"data":{"code":200}})"));
    auto list = openList();
    ASSERT_TRUE(loaded(list));
    list->barBtn()->tap();
    list->addressTableView()->tap(ui::IndexPath::forRow(0, 0));
    settle();
    auto form = std::dynamic_pointer_cast<QVAddressEditController>(top());
    ASSERT_TRUE(form);

    form->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确定删除地址");
    EXPECT_EQ(alert->message(), "");
    // Confirm is action 0 and cancel is action 1, and both use the default style.
    EXPECT_EQ(actionTitles(*alert), (std::vector<std::string> { "确定", "取消" }));
    for (auto& action : alert->actions())
        EXPECT_EQ(action->style(), ui::AlertActionStyle::Default);
    alert->tapAction(1);
    settle();
    drain();
    EXPECT_EQ(top(), form);
    // Cancelling sends no request and leaves the form on top.
    EXPECT_TRUE(server->requestsTo("/api/store/receiveInfo/delete/1").empty());

    form->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(shownAlert());
    shownAlert()->tapAction(0);
    ASSERT_TRUE(runUntil([&] { return top() == list; }, 60));
    settle();
    EXPECT_EQ(server->requestsTo("/api/store/receiveInfo/delete/1").size(), 1u);
    ASSERT_EQ(list->viewModel()->addressBook().size(), 2u);
    // Entry 1 was the default; after it is deleted, entry 2, the first remaining, takes its place.
    EXPECT_EQ(list->viewModel()->defaultAddress()->infoId(), 2) << "the first remaining entry becomes the default";
    EXPECT_EQ(list->addressTableView()->numberOfRowsInSection(0), 2);
}
