#include "platform/foundation/Keychain.h"

#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <fstream>
#include <sstream>

using namespace fnd;
using fnd::testing::permissionsOf;
using fnd::testing::ScopedDataFolder;
using fnd::testing::withoutFreeDescriptors;

namespace {

Bytes utf8(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// The queries the session's password store makes: class, account and service, plus extras.
Value query(std::string_view account, std::initializer_list<std::pair<const std::string, Value>> extra = {})
{
    Value q = Value::dictionary({ { kSecClass, kSecClassGenericPassword }, { kSecAttrService, "kPasswordKey" },
        { kSecAttrAccount, std::string(account) } });
    for (auto& [k, v] : extra)
        q.set(k, v);
    return q;
}

Value newItem(std::string_view account, std::string_view password)
{
    return query(account, { { kSecAttrLabel, "kPasswordKey" }, { kSecValueData, utf8(password) } });
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KeychainTest : public ::testing::Test {
protected:
    ScopedDataFolder folder;
    std::string path() const { return folder.path() + "/items.json"; }
};

}

TEST_F(KeychainTest, StatusCodesFollowTheItemsLifecycle)
{
    Keychain keychain(path());
    struct Step {
        const char* what;
        std::function<OSStatus()> run;
        OSStatus expected;
    };
    const Step steps[] = {
        { "read missing", [&] { return keychain.copyMatching(query("13800000000", { { kSecReturnAttributes, true } })); }, errSecItemNotFound },
        { "update missing", [&] { return keychain.updateItems(query("13800000000"), Value::dictionary({ { kSecValueData, utf8("x") } })); }, errSecItemNotFound },
        { "delete missing", [&] { return keychain.deleteItems(query("13800000000")); }, errSecItemNotFound },
        { "add", [&] { return keychain.addItem(newItem("13800000000", "secret1")); }, errSecSuccess },
        { "add again", [&] { return keychain.addItem(newItem("13800000000", "other")); }, errSecDuplicateItem },
        { "add without label still duplicate", [&] { return keychain.addItem(query("13800000000", { { kSecValueData, utf8("x") } })); }, errSecDuplicateItem },
        { "add other account", [&] { return keychain.addItem(newItem("13900000000", "secret2")); }, errSecSuccess },
        { "update by class, service, label, account", [&] { return keychain.updateItems(query("13800000000", { { kSecAttrLabel, "kPasswordKey" } }), Value::dictionary({ { kSecValueData, utf8("secret3") } })); }, errSecSuccess },
        { "update with wrong label", [&] { return keychain.updateItems(query("13800000000", { { kSecAttrLabel, "nope" } }), Value::dictionary({ { kSecValueData, utf8("x") } })); }, errSecItemNotFound },
        { "rename onto other account", [&] { return keychain.updateItems(query("13800000000"), Value::dictionary({ { kSecAttrAccount, "13900000000" } })); }, errSecDuplicateItem },
        { "delete with return-attributes flag", [&] { return keychain.deleteItems(query("13900000000", { { kSecReturnAttributes, true } })); }, errSecSuccess },
        { "delete again", [&] { return keychain.deleteItems(query("13900000000")); }, errSecItemNotFound },
        // Bad parameters.
        { "no class", [&] { return keychain.addItem(Value::dictionary({ { kSecAttrAccount, "a" } })); }, errSecParam },
        { "other class", [&] { return keychain.copyMatching(Value::dictionary({ { kSecClass, "inet" } })); }, errSecParam },
        { "not a dictionary", [&] { return keychain.deleteItems(Value("genp")); }, errSecParam },
        { "account not a string", [&] { return keychain.addItem(query("", { { kSecAttrAccount, 5 } })); }, errSecParam },
        { "data not data", [&] { return keychain.addItem(query("x", { { kSecValueData, "plain text" } })); }, errSecParam },
        { "unknown key", [&] { return keychain.copyMatching(query("13800000000", { { "sync", true } })); }, errSecParam },
        { "data in a search", [&] { return keychain.copyMatching(query("13800000000", { { kSecValueData, utf8("secret3") } })); }, errSecParam },
        { "empty change", [&] { return keychain.updateItems(query("13800000000"), Value::dictionary()); }, errSecParam },
        { "class in a change", [&] { return keychain.updateItems(query("13800000000"), Value::dictionary({ { kSecClass, kSecClassGenericPassword } })); }, errSecParam },
        { "unknown limit", [&] { return keychain.copyMatching(query("13800000000", { { kSecMatchLimit, "m_LimitSome" } })); }, errSecParam },
    };
    for (auto& step : steps)
        EXPECT_EQ(step.run(), step.expected) << step.what;

    // The failed rename and update changed nothing.
    Value data;
    ASSERT_EQ(keychain.copyMatching(query("13800000000", { { kSecReturnData, true } }), &data), errSecSuccess);
    EXPECT_EQ(data, Value(utf8("secret3")));
}

TEST_F(KeychainTest, CopyReturnsDataOrAttributesAsAsked)
{
    Keychain keychain(path());
    ASSERT_EQ(keychain.addItem(newItem("alice", "pw-a")), errSecSuccess);
    ASSERT_EQ(keychain.addItem(query("bob", { { kSecValueData, utf8("pw-b") } })), errSecSuccess);
    ASSERT_EQ(keychain.addItem(query("carol")), errSecSuccess); // no data

    Value result = "stale";
    EXPECT_EQ(keychain.copyMatching(query("alice"), &result), errSecSuccess);
    EXPECT_TRUE(result.isNull()) << "existence check returns nothing";

    EXPECT_EQ(keychain.copyMatching(query("alice", { { kSecReturnData, true } }), &result), errSecSuccess);
    EXPECT_EQ(result, Value(utf8("pw-a")));
    EXPECT_TRUE(result.isData());

    EXPECT_EQ(keychain.copyMatching(query("alice", { { kSecReturnAttributes, true } }), &result), errSecSuccess);
    EXPECT_EQ(result[kSecAttrAccount].asString(), "alice");
    EXPECT_EQ(result[kSecAttrService].asString(), "kPasswordKey");
    EXPECT_EQ(result[kSecAttrLabel].asString(), "kPasswordKey");
    EXPECT_EQ(result[kSecClass].asString(), kSecClassGenericPassword);
    EXPECT_TRUE(result[kSecAttrCreationDate].isDate());
    EXPECT_FALSE(result.contains(kSecValueData)) << "attributes alone never carry the secret";

    EXPECT_EQ(keychain.copyMatching(query("alice", { { kSecReturnAttributes, true }, { kSecReturnData, true } }), &result),
        errSecSuccess);
    EXPECT_EQ(result[kSecValueData], Value(utf8("pw-a")));

    EXPECT_EQ(keychain.copyMatching(query("carol", { { kSecReturnData, true } }), &result), errSecSuccess);
    EXPECT_TRUE(result.isNull());

    Value everyService = Value::dictionary({ { kSecClass, kSecClassGenericPassword }, { kSecAttrService, "kPasswordKey" },
        { kSecMatchLimit, kSecMatchLimitAll }, { kSecReturnAttributes, true } });
    EXPECT_EQ(keychain.copyMatching(everyService, &result), errSecSuccess);
    ASSERT_EQ(result.count(), 3u);
    std::set<std::string> accounts;
    for (auto& item : result.items())
        accounts.insert(item[kSecAttrAccount].stringValue());
    EXPECT_EQ(accounts, (std::set<std::string> { "alice", "bob", "carol" }));

    EXPECT_EQ(keychain.copyMatching(query("dave", { { kSecReturnData, true } }), &result), errSecItemNotFound);
    EXPECT_TRUE(result.isNull());
}

TEST_F(KeychainTest, ItemsPersistOwnerOnlyAndADamagedFileIsSetAside)
{
    {
        Keychain keychain(path());
        ASSERT_EQ(keychain.addItem(newItem("alice", "pw-a")), errSecSuccess);
        ASSERT_EQ(keychain.addItem(newItem("bob", "pw-b")), errSecSuccess);
        ASSERT_EQ(keychain.deleteItems(query("bob")), errSecSuccess);
    }
    EXPECT_EQ(permissionsOf(path()), 0600u);
    {
        Keychain reopened(path());
        Value data;
        EXPECT_EQ(reopened.copyMatching(query("alice", { { kSecReturnData, true } }), &data), errSecSuccess);
        EXPECT_EQ(data, Value(utf8("pw-a")));
        EXPECT_EQ(reopened.copyMatching(query("bob")), errSecItemNotFound);
    }

    std::string good = readText(path());
    std::ofstream(path(), std::ios::trunc) << good.substr(0, good.size() / 2);
    Keychain damaged(path());
    EXPECT_EQ(damaged.copyMatching(query("alice")), errSecItemNotFound);
    int setAside = 0;
    for (auto& e : std::filesystem::directory_iterator(folder.path()))
        setAside += e.path().filename().string().rfind("items.json.corrupt-", 0) == 0;
    EXPECT_EQ(setAside, 1);
    EXPECT_EQ(damaged.addItem(newItem("alice", "again")), errSecSuccess);
}

TEST_F(KeychainTest, AFileThatCannotBeReadIsLeftAloneAndTheCallsFail)
{
    {
        Keychain keychain(path());
        ASSERT_EQ(keychain.addItem(newItem("alice", "pw-a")), errSecSuccess);
    }
    std::string before = readText(path());

    // In a child process, so that no other test meets the exhausted descriptors. Each failed
    // check exits with its own code.
    auto child = [&] {
        std::optional<Keychain> keychain;
        OSStatus whileStarved[3] {};
        withoutFreeDescriptors([&] {
            keychain.emplace(path());
            whileStarved[0] = keychain->copyMatching(query("alice"));
            whileStarved[1] = keychain->addItem(newItem("bob", "pw-b"));
            whileStarved[2] = keychain->deleteItems(query("alice"));
        });
        for (int i = 0; i < 3; ++i) {
            if (whileStarved[i] != errSecIO)
                return 10 + i;
        }
        // Once descriptors are free again the next call reads the file.
        Value data;
        if (keychain->copyMatching(query("alice", { { kSecReturnData, true } }), &data) != errSecSuccess)
            return 20;
        if (data != Value(utf8("pw-a")))
            return 21;
        return keychain->copyMatching(query("bob")) == errSecItemNotFound ? 0 : 22;
    };
    EXPECT_EXIT(std::_Exit(child()), ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(readText(path()), before);
    for (auto& e : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(e.path().filename(), "items.json");
}

TEST_F(KeychainTest, NamesMustBeUtf8AndAreKeptExactly)
{
    const std::string notUtf8[] = { "\xff", "13800000000\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80" };
    Keychain keychain(path());
    ASSERT_EQ(keychain.addItem(newItem("alice", "pw-a")), errSecSuccess);
    for (const auto& bad : notUtf8) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        EXPECT_EQ(keychain.addItem(newItem(bad, "pw")), errSecParam);
        EXPECT_EQ(keychain.addItem(query("carol", { { kSecAttrService, bad }, { kSecValueData, utf8("pw") } })), errSecParam);
        EXPECT_EQ(keychain.addItem(query("carol", { { kSecAttrLabel, bad } })), errSecParam);
        EXPECT_EQ(keychain.copyMatching(query(bad)), errSecParam);
        EXPECT_EQ(keychain.updateItems(query("alice"), Value::dictionary({ { kSecAttrAccount, bad } })), errSecParam);
    }

    // Any Unicode name survives a reload unchanged, and the secret's bytes are free.
    const std::string name = "店长 \xF0\x9F\x8D\x9E e\xCC\x81";
    const Bytes secret { 0xff, 0x00, 0xc3, 0x28 };
    ASSERT_EQ(keychain.addItem(query(name, { { kSecValueData, secret } })), errSecSuccess);
    Keychain reopened(path());
    Value data;
    EXPECT_EQ(reopened.copyMatching(query(name, { { kSecReturnData, true } }), &data), errSecSuccess);
    EXPECT_EQ(data, Value(secret));
    EXPECT_EQ(reopened.copyMatching(query("alice")), errSecSuccess);
}

TEST_F(KeychainTest, DefaultKeychainLivesInItsOwnPrivateFolder)
{
    Keychain::resetForTesting();
    auto& keychain = Keychain::defaultKeychain();
    ASSERT_EQ(keychain.addItem(newItem("alice", "pw-a")), errSecSuccess);
    std::string file = folder.path() + "/Keychain/items.json";
    EXPECT_EQ(Keychain::defaultFilePath(), file);
    EXPECT_EQ(permissionsOf(folder.path() + "/Keychain"), 0700u);
    EXPECT_EQ(permissionsOf(file), 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/Preferences/defaults.json"));

    {
        ScopedDataFolder other;
        Keychain::resetForTesting();
        EXPECT_EQ(keychain.copyMatching(query("alice")), errSecItemNotFound);
    }
    Keychain::resetForTesting();
    EXPECT_EQ(keychain.copyMatching(query("alice")), errSecSuccess);
}

TEST_F(KeychainTest, TheDefaultKeychainNeverStoresThroughALinkedFolder)
{
    namespace fs = std::filesystem;
    const std::string elsewhere = folder.path() + "/elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms(0755));
    fs::create_directory_symlink(elsewhere, folder.path() + "/Keychain");

    Keychain::resetForTesting();
    ASSERT_EQ(Keychain::defaultKeychain().addItem(newItem("alice", "pw-a")), errSecSuccess);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(permissionsOf(elsewhere), 0755u);
    EXPECT_FALSE(fs::is_symlink(folder.path() + "/Keychain"));
    EXPECT_EQ(permissionsOf(folder.path() + "/Keychain/items.json"), 0600u);
    Keychain::resetForTesting();
}
