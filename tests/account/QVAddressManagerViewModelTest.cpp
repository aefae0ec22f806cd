/*
 * Drives QVAddressManagerViewModel, called the book here, against the loopback server from
 * ApiFixture. Each test creates a fresh book, runs its commands to completion and then checks four
 * things: the entries, the chosen default, the default id saved in UserDefaults under a key for
 * the signed-in user, and the change notifications that were posted. SetUp routes every request
 * the commands send, so a test reroutes a path only when it wants a different reply or a failure.
 * The helpers read entries back by infoId and check that the default marker agrees with
 * defaultAddress.
 */
#include "account/QVAddressManagerViewModel.h"

#include "net/QVAccountService.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// GET on this path returns the list. Add and edit both POST their form to SavePath, and delete
// posts to SavePath plus "/delete/<id>".
const char* const ListPath = "/api/store/receiveInfos";
const char* const SavePath = "/api/store/receiveInfo";

// All three entries have storeId 42 and ids 1, 2 and 3 in this order, so the first entry, id 1, is
// the one a load falls back to as default.
const char* const ThreeAddresses = R"({"data":{"code":200,"receiveInfos":[
    {"infoId":1,"storeId":42,"contacts":"王一","tel":"13800000001","address":"上海市一号"},
    {"infoId":2,"storeId":42,"contacts":"王二","tel":"13800000002","address":"上海市二号"},
    {"infoId":3,"storeId":42,"contacts":"王三","tel":"13800000003","address":"上海市三号"}]}})";

using Book = QVAddressManagerViewModel;

class QVAddressManagerViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // The saved-default key checked below ends in _42, which is this user's slot.
        global->setUserId(42);
        server->route("GET", ListPath, Reply::json(ThreeAddresses));
        // Every add gets infoId 5 from this reply whatever form is posted, so an added entry
        // always has id 5.
        server->route("POST", SavePath, Reply::json(R"({"data":{"code":200,"infoId":5}})"));
        // Only ids 1, 2, 3 and 5 have a delete route, so deleting any other id reaches no route.
        for (int id : { 1, 2, 3, 5 })
            server->route("POST", "/api/store/receiveInfo/delete/" + std::to_string(id), Reply::json(R"({"data":{"code":200}})"));
    }

    // Executes the command, waits for it to finish and expects no error. EXPECT rather than ASSERT
    // keeps the test going and still returns the Received, so callers can check its values and
    // completions.
    template<class In>
    std::shared_ptr<Received> run(const std::shared_ptr<rx::Command<In, Value>>& command, const In& input)
    {
        auto r = receive(command->execute(input));
        EXPECT_TRUE(finish(r));
        // The error's description goes into the failure message so a failed request shows why.
        EXPECT_FALSE(r->error) << (r->error ? r->error->localizedDescription() : "");
        return r;
    }

    // Ids come out in book order, which the cases compare against exact sequences.
    static std::vector<std::int64_t> ids(const Book& book)
    {
        std::vector<std::int64_t> result;
        for (auto& address : book.addressBook())
            result.push_back(address->infoId());
        return result;
    }

    // Exactly the default entry of the book is marked.
    static void expectOnlyDefaultMarked(const Book& book)
    {
        // Each entry's flag must equal whether it is the very object held as defaultAddress. This
        // compares pointers, not ids.
        for (auto& address : book.addressBook())
            EXPECT_EQ(address->isDefaultAddress(), address == book.defaultAddress()) << "entry " << address->infoId();
        // This second check also fails when the default is an object whose flag is not set.
        if (auto chosen = book.defaultAddress()) {
            EXPECT_TRUE(chosen->isDefaultAddress());
        }
    }

    // Returns the book's own entry object for the id, or nullptr. The edit and choose steps pass
    // this pointer, so they must run after a load or add that put the id in the book.
    static std::shared_ptr<QVAddressViewModel> entry(const Book& book, std::int64_t id)
    {
        for (auto& address : book.addressBook())
            if (address->infoId() == id)
                return address;
        return nullptr;
    }
};

TEST_F(QVAddressManagerViewModelTest, LoadingMapsTheAddressesInServerOrderAndSendsTheList)
{
    auto book = Book::create();
    // A fresh book has neither a list nor a default until a command runs.
    EXPECT_FALSE(book->hasAddressBook());
    EXPECT_EQ(book->defaultAddress(), nullptr);
    // Comparing two calls shows that the command is created once and the same object is handed out
    // afterwards.
    EXPECT_EQ(book->addresses(), book->addresses()) << "made once and kept";

    auto r = run(book->addresses(), Value());
    // The command sends exactly one value, the raw receiveInfos array of the reply, and then
    // completes once.
    EXPECT_EQ(r->values, std::vector<Value> { json(ThreeAddresses)["data"]["receiveInfos"] });
    EXPECT_EQ(r->completions, 1);
    ASSERT_TRUE(book->hasAddressBook());
    ASSERT_EQ(ids(*book), (std::vector<std::int64_t> { 1, 2, 3 }));
    // Fields are mapped by their JSON names; the second entry is checked so that a mapping taken
    // only from the first entry would fail.
    auto second = book->addressBook()[1];
    EXPECT_EQ(second->storeId(), 42);
    EXPECT_EQ(second->contacts(), "王二");
    EXPECT_EQ(second->tel(), "13800000002");
    EXPECT_EQ(second->address(), "上海市二号");
    EXPECT_FALSE(second->isDefaultAddress());
}

// Each case: the user's saved id before, what is done to a fresh book, then the book's entries,
// its default (0: nil), the saved id afterwards and the number of change announcements.
TEST_F(QVAddressManagerViewModelTest, DefaultAddressRules)
{
    using Step = std::function<void(Book&)>;
    // Each step runs one book command to completion; the cases below chain them in order on one
    // book.
    Step load = [this](Book& b) { run(b.addresses(), Value()); };
    Step add = [this](Book& b) {
        // The add form carries no infoId; the SavePath reply supplies 5.
        run(b.addAddress(), Value::dictionary({ { "contacts", "赵五" }, { "tel", "13900000005" }, { "address", "北京市五号" } }));
    };
    // The edit form sends isUpdate "true" with the id. The book's current entry object for that id
    // is passed alongside it.
    auto edit = [this](std::int64_t id) {
        return Step([this, id](Book& b) {
            auto form = Value::dictionary({ { "infoId", id }, { "contacts", "新" }, { "tel", "1" }, { "address", "新址" }, { "isUpdate", "true" } });
            run(b.editAddress(), Book::EditInput { entry(b, id), form });
        });
    };
    auto remove = [this](std::int64_t id) { return Step([this, id](Book& b) { run(b.delAddress(), id); }); };
    auto choose = [this](std::int64_t id) { return Step([this, id](Book& b) { run(b.selectDefaultAddress(), entry(b, id)); }); };
    // These two steps only reroute the GET reply and leave the book alone, so they must come
    // before the load they affect. oneReply's single entry has only infoId 3.
    Step emptyReply = [this](Book&) { server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"receiveInfos":[]}})")); };
    Step oneReply = [this](Book&) { server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"receiveInfos":[{"infoId":3}]}})")); };

    struct Case {
        const char* name;
        std::int64_t savedBefore; // 0: nothing saved
        std::vector<Step> steps;
        std::vector<std::int64_t> book;
        std::int64_t defaultId;
        std::int64_t savedAfter;
        // Counts the kAddressChangeNotification posts made by the steps, one per step that changed
        // the book in these cases.
        std::size_t announcements;
        bool defaultIsAnEntry = true; // NO: the earlier default object stays, no entry is marked
    };
    // Take "deleting the default": nothing is saved, so the load picks entry 1. remove(1) leaves 2
    // and 3 and makes 2 the default and the saved id. Each step posts once, so there are 2
    // announcements. In "a choice is not saved", choose(3) moves the default but the saved id
    // stays 2.
    const Case cases[] = {
        { "no saved id: the first entry", 0, { load }, { 1, 2, 3 }, 1, 0, 1 },
        { "the saved id's entry", 2, { load }, { 1, 2, 3 }, 2, 2, 1 },
        { "a saved id gone from the server: the first, saved id kept", 9, { load }, { 1, 2, 3 }, 1, 9, 1 },
        { "an empty book has no default", 2, { emptyReply, load }, {}, 0, 2, 1 },
        { "an added address is appended and saved", 2, { load, add }, { 1, 2, 3, 5 }, 5, 5, 2 },
        { "an add before any load makes the book", 0, { add }, { 5 }, 5, 5, 1 },
        { "an edited address becomes the saved default", 0, { load, edit(3) }, { 1, 2, 3 }, 3, 3, 2 },
        { "deleting the default: the first remaining", 0, { load, remove(1) }, { 2, 3 }, 2, 2, 2 },
        { "deleting another keeps default and saved id", 2, { load, remove(3) }, { 1, 2 }, 2, 2, 2 },
        { "deleting the last address", 3, { oneReply, load, remove(3) }, {}, 0, 0, 2 },
        { "a choice is not saved", 2, { load, choose(3) }, { 1, 2, 3 }, 3, 2, 2 },
        { "a reload brings the saved id back over a choice", 2, { load, choose(3), load }, { 1, 2, 3 }, 2, 2, 3 },
        { "a reload without the saved id keeps the chosen default", 9, { load, choose(3), load }, { 1, 2, 3 }, 3, 9, 3, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The GET route is reset for each case because an emptyReply or oneReply from an earlier
        // case would otherwise stay in place.
        server->route("GET", ListPath, Reply::json(ThreeAddresses));
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        // Seeds or clears user 42's saved id before the book exists, since a load reads it.
        if (c.savedBefore)
            defaults.setObject(Value(c.savedBefore), "kDefaultAddressKey_42");
        else
            defaults.removeObjectForKey("kDefaultAddressKey_42");

        // The log records only posts made after it is created, so the count covers just this
        // case's steps.
        NotificationLog log(kAddressChangeNotification);
        auto book = Book::create();
        for (auto& step : c.steps)
            step(*book);

        EXPECT_EQ(ids(*book), c.book);
        // An id of 0 stands for no default.
        EXPECT_EQ(book->defaultAddress() ? book->defaultAddress()->infoId() : 0, c.defaultId);
        if (c.book.empty()) {
            EXPECT_EQ(book->defaultAddress(), nullptr);
        } else if (c.defaultIsAnEntry) {
            EXPECT_EQ(book->defaultAddress(), entry(*book, c.defaultId)) << "the default is an entry of the book";
        } else {
            // In the last case the reload does not find the saved id 9. The default stays the
            // object chosen before the reload, not the reloaded entry with id 3, and no entry is
            // marked.
            EXPECT_NE(book->defaultAddress(), entry(*book, c.defaultId));
        }
        expectOnlyDefaultMarked(*book);
        EXPECT_EQ(QVAccountService::defaultAddressId(), c.savedAfter);
        EXPECT_EQ(log.notifications.size(), c.announcements);
        // Every post carries neither object nor userInfo, so listeners learn only that something
        // changed.
        for (auto& n : log.notifications) {
            EXPECT_TRUE(n.object.isNull());
            EXPECT_TRUE(n.userInfo.isNull());
        }
    }
}

TEST_F(QVAddressManagerViewModelTest, TheSavedDefaultBelongsToTheSignedInUser)
{
    auto first = Book::create();
    run(first->addresses(), Value());
    // Editing entry 2 saves 2 as user 42's default even though the form holds only infoId and
    // isUpdate.
    run(first->editAddress(), Book::EditInput { entry(*first, 2), Value::dictionary({ { "infoId", 2 }, { "isUpdate", "true" } }) });
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().integerForKey("kDefaultAddressKey_42"), 2);

    // User 43's key holds nothing, so that book falls back to its first entry. Switching back to
    // 42 finds the 2 saved earlier.
    global->setUserId(43);
    auto other = Book::create();
    run(other->addresses(), Value());
    EXPECT_EQ(other->defaultAddress()->infoId(), 1) << "user 43 has saved nothing";

    global->setUserId(42);
    auto again = Book::create();
    run(again->addresses(), Value());
    EXPECT_EQ(again->defaultAddress()->infoId(), 2);
}

TEST_F(QVAddressManagerViewModelTest, AddEditAndDeleteSendTheirRequestsAndTakeTheForm)
{
    auto book = Book::create();
    run(book->addresses(), Value());

    auto addForm = Value::dictionary({ { "contacts", "赵五" }, { "tel", "13900000005" }, { "address", "北京市五号" } });
    run(book->addAddress(), addForm);
    auto added = book->addressBook().back();
    EXPECT_EQ(added->infoId(), 5);
    EXPECT_EQ(added->contacts(), "赵五");
    EXPECT_EQ(added->tel(), "13900000005");
    EXPECT_EQ(added->address(), "北京市五号");

    auto editForm = Value::dictionary(
        { { "infoId", 2 }, { "contacts", "钱二" }, { "tel", "13700000002" }, { "address", "杭州市二号" }, { "isUpdate", "true" } });
    run(book->editAddress(), Book::EditInput { entry(*book, 2), editForm });
    auto edited = entry(*book, 2);
    EXPECT_EQ(edited->contacts(), "钱二");
    EXPECT_EQ(edited->tel(), "13700000002");
    EXPECT_EQ(edited->address(), "杭州市二号");

    run(book->delAddress(), std::int64_t(3));

    // Add and edit both post to SavePath, and each body must equal the form that was passed in,
    // with nothing added or dropped.
    auto posts = server->requestsTo(SavePath);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Value::parseJson(posts[0].body).value_or(Value()), addForm);
    EXPECT_EQ(Value::parseJson(posts[1].body).value_or(Value()), editForm);
    EXPECT_EQ(server->requestsTo("/api/store/receiveInfo/delete/3").size(), 1u);
    // Entry 3 is gone and the added 5 stays at the end.
    EXPECT_EQ(ids(*book), (std::vector<std::int64_t> { 1, 2, 5 }));
}

TEST_F(QVAddressManagerViewModelTest, AFailedRequestChangesNothingAndAnnouncesNothing)
{
    auto book = Book::create();
    run(book->addresses(), Value());
    // The saved id is seeded after the load so the final check compares against 1.
    fnd::UserDefaults::standardUserDefaults().setObject(Value(1), "kDefaultAddressKey_42");

    // Three kinds of failure: HTTP 500 on GET and delete, and an HTTP-success reply whose body
    // code is 500 for both add and edit.
    server->route("GET", ListPath, Reply::json("{}", 500));
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":500,"desc":"地址无效"}})"));
    server->route("POST", "/api/store/receiveInfo/delete/1", Reply::json("{}", 500));

    std::vector<fnd::Error> errors;
    std::vector<std::shared_ptr<rx::Disposable>> subscriptions;
    // One errors subscription per command; each failure must reach its own command's errors
    // signal, four in all.
    for (auto signal : { book->addresses()->errors(), book->addAddress()->errors(), book->editAddress()->errors(), book->delAddress()->errors() })
        subscriptions.push_back(signal.subscribeNext([&](const fnd::Error& e) { errors.push_back(e); }));

    NotificationLog log(kAddressChangeNotification);
    auto original = book->addressBook();
    auto form = Value::dictionary({ { "infoId", 2 }, { "contacts", "钱二" }, { "tel", "1" }, { "address", "x" }, { "isUpdate", "true" } });
    // All four commands start before any of them is awaited.
    std::vector<std::shared_ptr<Received>> results {
        receive(book->addresses()->execute(Value())),
        receive(book->addAddress()->execute(form)),
        receive(book->editAddress()->execute(Book::EditInput { entry(*book, 2), form })),
        receive(book->delAddress()->execute(1)),
    };
    for (auto& r : results) {
        ASSERT_TRUE(finish(r));
        EXPECT_TRUE(r->error);
    }
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_TRUE(log.notifications.empty());
    // The same entry pointers as before show that the failed load did not replace the list.
    EXPECT_EQ(book->addressBook(), original);
    EXPECT_EQ(book->defaultAddress()->infoId(), 1);
    EXPECT_EQ(entry(*book, 2)->contacts(), "王二");
    expectOnlyDefaultMarked(*book);
    EXPECT_EQ(QVAccountService::defaultAddressId(), 1);
    for (auto& s : subscriptions)
        s->dispose();
}

TEST_F(QVAddressManagerViewModelTest, TheChangeSignalReplaysEveryPostSinceItsFirstSubscription)
{
    auto book = Book::create();
    auto other = Book::create();
    // This post happens before the signal has any subscriber, so no one sees it.
    run(book->addresses(), Value()); // before anyone listens: not seen

    auto signal = book->addressChangeSignal();
    int early = 0;
    auto first = signal.subscribeNext([&](const fnd::Notification&) { ++early; });
    // A load on a different book also counts, so the signal carries every post of the
    // notification, not only this book's own.
    run(other->addresses(), Value()); // another book's post counts
    run(book->selectDefaultAddress(), entry(*book, 2));
    EXPECT_EQ(early, 2);

    int late = 0;
    // A later subscriber is replayed both posts seen since the first subscription, synchronously,
    // before the subscribe call returns.
    auto second = book->addressChangeSignal().subscribeNext([&](const fnd::Notification& n) {
        EXPECT_EQ(n.name, kAddressChangeNotification);
        ++late;
    });
    EXPECT_EQ(late, 2) << "handed the posts seen so far";
    run(book->delAddress(), std::int64_t(3));
    EXPECT_EQ(early, 3);
    EXPECT_EQ(late, 3);

    bool completed = false;
    auto watch = signal.subscribeCompleted([&] { completed = true; });
    // Releasing the book completes the signal even though subscribers are still attached.
    book.reset();
    EXPECT_TRUE(completed) << "observation ends with its book";
    first->dispose();
    second->dispose();
    watch->dispose();
}

}
