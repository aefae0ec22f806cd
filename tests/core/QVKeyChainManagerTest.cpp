/*
 * Checks the keychain wrapper's static read, save and delete calls against the default keychain,
 * which SessionFixture empties before each test. It covers argument checks, the error passed back
 * through an optional out-parameter, and how a save creates, skips or updates a generic-password
 * item. keychainItems looks items up by service, so the tests can see what the wrapper wrote
 * underneath its own API.
 */
#include "SessionFixture.h"

#include "core/QVKeyChainManager.h"

#include <gtest/gtest.h>

namespace {

class QVKeyChainManagerTest : public SessionFixture { };

// Records a test failure unless the match result holds exactly one item, then returns its first
// entry.
fnd::Value onlyItem(const fnd::Value& items)
{
    EXPECT_EQ(items.count(), 1u);
    return items[0];
}

}

TEST_F(QVKeyChainManagerTest, MissingArgumentsFailWithMinus2000AndTouchNothing)
{
    // Each case calls one entry point with one argument empty and hands it the error slot. It
    // returns whether the call succeeded, or for reads whether a value came back.
    struct Case {
        const char* name;
        std::function<bool(std::optional<fnd::Error>*)> call;
    };
    const Case cases[] = {
        { "read without key", [](auto* e) { return QVKeyChainManager::valueForkey("", "svc", e).has_value(); } },
        { "read without service", [](auto* e) { return QVKeyChainManager::valueForkey("acct", "", e).has_value(); } },
        { "save without value", [](auto* e) { return QVKeyChainManager::saveValue("", "acct", "svc", true, e); } },
        { "save without key", [](auto* e) { return QVKeyChainManager::saveValue("v", "", "svc", true, e); } },
        { "save without service", [](auto* e) { return QVKeyChainManager::saveValue("v", "acct", "", true, e); } },
        { "delete without key", [](auto* e) { return QVKeyChainManager::deleteValueByKey("", "svc", e); } },
        { "delete without service", [](auto* e) { return QVKeyChainManager::deleteValueByKey("acct", "", e); } },
    };
    // A stored item under the same account and service lets the final check prove that no failing
    // call deleted or overwrote it.
    ASSERT_TRUE(QVKeyChainManager::saveValue("kept", "acct", "svc", true));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fnd::Error> error;
        EXPECT_FALSE(c.call(&error));
        ASSERT_TRUE(error);
        // Every empty-argument case must fail in the wrapper's own error domain with code -2000,
        // whichever call or argument it is.
        EXPECT_EQ(error->domain(), kSAKeyChainErrorDomain);
        EXPECT_EQ(error->code(), -2000);
    }
    EXPECT_EQ(QVKeyChainManager::valueForkey("acct", "svc"), "kept");
}

TEST_F(QVKeyChainManagerTest, SavingTheSameValueWritesOnceAndADifferentOneReplacesTheItemsData)
{
    // Starting with an error already set shows that a read clears the slot on entry rather than
    // leaving a stale error behind.
    std::optional<fnd::Error> error = fnd::Error("Earlier", 1);
    EXPECT_FALSE(QVKeyChainManager::valueForkey("13800000000", "kPasswordKey", &error));
    EXPECT_FALSE(error) << "a missing item is no error, and the error is cleared on entry";

    // The first save creates the item; the wrapper puts the service name in its label and the key
    // in its account attribute.
    ASSERT_TRUE(QVKeyChainManager::saveValue("first", "13800000000", "kPasswordKey", true, &error));
    auto created = onlyItem(keychainItems("kPasswordKey"));
    EXPECT_EQ(created[fnd::kSecAttrLabel].asString(), "kPasswordKey");
    EXPECT_EQ(created[fnd::kSecAttrAccount].asString(), "13800000000");

    // Moving virtual time on by 100 seconds means any rewrite would change the modification date,
    // so an unchanged date proves the identical value was not written.
    clock->setWallTime(clock->wallTime() + 100);
    EXPECT_TRUE(QVKeyChainManager::saveValue("first", "13800000000", "kPasswordKey", true, &error));
    EXPECT_EQ(onlyItem(keychainItems("kPasswordKey"))[fnd::kSecAttrModificationDate], created[fnd::kSecAttrModificationDate])
        << "the same value is not written again";

    // The fourth argument allows updating: with false the call still reports success, but the
    // stored value stays the first one.
    EXPECT_TRUE(QVKeyChainManager::saveValue("second", "13800000000", "kPasswordKey", false, &error));
    EXPECT_EQ(QVKeyChainManager::valueForkey("13800000000", "kPasswordKey"), "first") << "updating was not allowed";

    clock->setWallTime(clock->wallTime() + 100);
    EXPECT_TRUE(QVKeyChainManager::saveValue("second", "13800000000", "kPasswordKey", true, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(QVKeyChainManager::valueForkey("13800000000", "kPasswordKey"), "second");
    auto updated = onlyItem(keychainItems("kPasswordKey"));
    // An equal creation date alongside a new modification date shows the existing item was updated
    // in place, not deleted and added again.
    EXPECT_EQ(updated[fnd::kSecAttrCreationDate], created[fnd::kSecAttrCreationDate]) << "the same item, updated";
    EXPECT_NE(updated[fnd::kSecAttrModificationDate], created[fnd::kSecAttrModificationDate]);
}

TEST_F(QVKeyChainManagerTest, DeletingAMissingItemReportsTheKeychainsStatus)
{
    ASSERT_TRUE(QVKeyChainManager::saveValue("v", "acct", "svc", true));
    std::optional<fnd::Error> error;
    EXPECT_TRUE(QVKeyChainManager::deleteValueByKey("acct", "svc", &error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(QVKeyChainManager::valueForkey("acct", "svc", &error));
    EXPECT_FALSE(error);

    // Deleting again finds nothing. The call returns false and passes the keychain's own status,
    // errSecItemNotFound, as the code in the wrapper's domain, whereas reading a missing item is
    // no error.
    EXPECT_FALSE(QVKeyChainManager::deleteValueByKey("acct", "svc", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kSAKeyChainErrorDomain);
    EXPECT_EQ(error->code(), fnd::errSecItemNotFound);
}

TEST_F(QVKeyChainManagerTest, AnItemWithoutDataReadsAsMinus1999AndASaveReplacesIt)
{
    // Adds an item directly with no data, bypassing the wrapper.
    ASSERT_EQ(fnd::Keychain::defaultKeychain().addItem(fnd::Value::dictionary({ { fnd::kSecClass, fnd::kSecClassGenericPassword },
                  { fnd::kSecAttrService, "svc" }, { fnd::kSecAttrAccount, "acct" } })),
        fnd::errSecSuccess);
    std::optional<fnd::Error> error;
    EXPECT_FALSE(QVKeyChainManager::valueForkey("acct", "svc", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kSAKeyChainErrorDomain);
    // An item with no data reads as code -1999, which is distinct from the -2000 for missing
    // arguments.
    EXPECT_EQ(error->code(), -1999);

    // Even with updating disallowed, the save succeeds on the dataless item. Afterwards it reads
    // back and carries the service as its label.
    EXPECT_TRUE(QVKeyChainManager::saveValue("fresh", "acct", "svc", false, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(QVKeyChainManager::valueForkey("acct", "svc", &error), "fresh");
    EXPECT_EQ(onlyItem(keychainItems("svc"))[fnd::kSecAttrLabel].asString(), "svc");
}
