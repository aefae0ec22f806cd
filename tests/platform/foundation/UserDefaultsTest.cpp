/*
 * Tests UserDefaults as a key-value store backed by one file. Each test gets its own data folder
 * through ScopedDataFolder. Most tests write through one instance and then check through a second
 * instance opened on the same path, so each of those assertions tests what reached the file rather
 * than what is held in memory. Small helpers read raw file bytes, list a folder's names, and
 * compare values deeply together with their kinds. StoreFile's base64 helpers are checked at the
 * end.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/StoreFile.h"
#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

using namespace fnd;
using fnd::testing::permissionsOf;
using fnd::testing::ScopedDataFolder;
using fnd::testing::withoutFreeDescriptors;

namespace {

// An Object subtype with no content, used only to build a value holding an object reference; the
// tests expect setObject to refuse such a value.
struct Thing : Object { };

Value objectReference()
{
    std::shared_ptr<Object> thing = std::make_shared<Thing>();
    return Value(std::move(thing));
}

// Binary mode returns the bytes exactly as written, so a damaged file can be compared with the
// text that was put into it.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text)
{
    // Truncates any earlier content; the unnamed stream is closed, and so flushed, at the end of
    // the statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted so that the comparison with an expected list does not depend on the order of
    // directory iteration.
    std::sort(names.begin(), names.end());
    return names;
}

// Deep equality that also insists on the same kinds (1 is not 1.0, a date is not a number).
bool sameKinds(const Value& a, const Value& b)
{
    // The type check comes first because == alone treats 1 and 1.0 as equal. Arrays and
    // dictionaries are then walked, because [1] and [1.0] share a type and compare equal at the
    // top level.
    if (a.type() != b.type() || !(a == b))
        return false;
    if (a.isArray()) {
        for (std::size_t i = 0; i < a.count(); ++i) {
            if (!sameKinds(a[i], b[i]))
                return false;
        }
    }
    if (a.isDictionary()) {
        // a == b already held, so every key of a is expected to be present in b.
        for (auto& [k, v] : a.members()) {
            if (!sameKinds(v, b[k]))
                return false;
        }
    }
    return true;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    // Creates a fresh folder and sets CRATEMILL_HOME to it for as long as the fixture lives.
    ScopedDataFolder folder;
    std::string path() const { return folder.path() + "/defaults.json"; }
};

}

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesAReopen)
{
    // All 256 byte values, so the data encoding must carry bytes that are not valid text.
    Bytes allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(static_cast<std::uint8_t>(i));
    const std::pair<const char*, Value> stored[] = {
        { "string", "店铺 \"quoted\"\n" },
        { "emptyString", "" },
        { "integer", std::numeric_limits<std::int64_t>::max() },
        { "negative", -42 },
        { "double", 0.1 },
        { "wholeDouble", 2.0 },
        { "infinity", std::numeric_limits<double>::infinity() },
        { "yes", true },
        { "no", false },
        { "date", Date(1700000000.25) },
        { "data", allBytes },
        { "emptyData", Bytes {} },
        { "array", Value::array({ 1, "two", Date(3), Value::array({ 4.5 }), Bytes { 6 } }) },
        // Dictionaries that look like the file's own tags must come back as dictionaries.
        { "lookalike", Value::dictionary({ { "$date", 5 } }) },
        { "lookalikeData", Value::dictionary({ { "$data", "AAEC" }, { "other", true } }) },
        { "nested", Value::dictionary({ { "inner", Value::dictionary({ { "when", Date(10) } }) } }) },
    };
    {
        // The block ends before the reopen, so the reopened instance can only see what setObject
        // wrote to the file.
        UserDefaults defaults(path());
        for (auto& [key, value] : stored)
            EXPECT_TRUE(defaults.setObject(value, key)) << key;
    }
    UserDefaults reopened(path());
    for (auto& [key, value] : stored)
        EXPECT_TRUE(sameKinds(reopened.objectForKey(key), value)) << key << ": " << reopened.objectForKey(key).dump();
    // A count equal to the table's size shows that no key was lost or added.
    EXPECT_EQ(reopened.dictionaryRepresentation().count(), std::size(stored));
    // The file is readable and writable by its owner only.
    EXPECT_EQ(permissionsOf(path()), 0600u);
    // Written through a temporary file that is gone afterwards.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "defaults.json" });
}

TEST_F(UserDefaultsTest, TypedSettersAndRemovalReachTheFile)
{
    {
        UserDefaults defaults(path());
        defaults.setString("138", "kUserNameKey");
        defaults.setInteger(42, "kUserIdKey");
        defaults.setBool(true, "flag");
        defaults.setDouble(1.5, "ratio");
        defaults.setDate(Date(99), "kLastCheckingDateKey");
        defaults.setArray({ 1, 2 }, "list");
        defaults.setDictionary({ { "a", 1 } }, "dict");
        defaults.setData(Bytes { 1, 2, 3 }, "blob");
        defaults.setString("gone", "removed");
        defaults.setString("gone", "nulled");
        // Removing a key and storing a null value both make the key read back as null.
        defaults.removeObjectForKey("removed");
        defaults.setObject(Value(), "nulled");
    }
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.stringForKey("kUserNameKey"), "138");
    EXPECT_EQ(reopened.integerForKey("kUserIdKey"), 42);
    EXPECT_TRUE(reopened.boolForKey("flag"));
    EXPECT_EQ(reopened.doubleForKey("ratio"), 1.5);
    EXPECT_EQ(reopened.dateForKey("kLastCheckingDateKey"), Date(99));
    EXPECT_EQ(reopened.arrayForKey("list"), Value::array({ 1, 2 }));
    EXPECT_EQ(reopened.dictionaryForKey("dict"), Value::dictionary({ { "a", 1 } }));
    EXPECT_EQ(reopened.dataForKey("blob"), (Bytes { 1, 2, 3 }));
    EXPECT_TRUE(reopened.objectForKey("removed").isNull());
    EXPECT_TRUE(reopened.objectForKey("nulled").isNull());
    EXPECT_FALSE(reopened.dictionaryRepresentation().contains("removed"));
}

TEST_F(UserDefaultsTest, TypedGettersReadLeniently)
{
    UserDefaults defaults(path());
    struct Case {
        Value stored;
        std::int64_t integer;
        double real;
        bool flag;
        std::optional<std::string> text;
    };
    // Each row is read through every typed getter. Numbers come from text's leading numeric part:
    // " -7abc" gives -7, and "3.75" gives 3 as an integer. boolForKey is true for "YES" and for
    // nonzero numbers. stringForKey gives text for numbers and booleans (true becomes "1") but
    // nothing for dates, arrays or null.
    const Case cases[] = {
        { "12", 12, 12, true, "12" },
        { " -7abc", -7, -7, true, " -7abc" },
        { "+007", 7, 7, true, "+007" },
        { "0", 0, 0, false, "0" },
        { "3.75", 3, 3.75, true, "3.75" },
        { "YES", 0, 0, true, "YES" },
        { "no", 0, 0, false, "no" },
        { 5, 5, 5, true, "5" },
        { 2.5, 2, 2.5, true, "2.5" },
        { true, 1, 1, true, "1" },
        { Date(100), 0, 0, false, std::nullopt },
        { Value::array({ 1 }), 0, 0, false, std::nullopt },
        { {}, 0, 0, false, std::nullopt },
    };
    for (auto& c : cases) {
        // The same key is overwritten each round, so each row replaces the previous row's value.
        defaults.setObject(c.stored, "k");
        SCOPED_TRACE(c.stored.dump());
        EXPECT_EQ(defaults.integerForKey("k"), c.integer);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.real);
        EXPECT_EQ(defaults.boolForKey("k"), c.flag);
        EXPECT_EQ(defaults.stringForKey("k"), c.text);
    }
    // A string is never converted into an array, dictionary, data or date; those getters return
    // null or an empty result.
    defaults.setString("x", "k");
    EXPECT_TRUE(defaults.arrayForKey("k").isNull());
    EXPECT_TRUE(defaults.dictionaryForKey("k").isNull());
    EXPECT_FALSE(defaults.dataForKey("k"));
    EXPECT_FALSE(defaults.dateForKey("k"));
}

TEST_F(UserDefaultsTest, RefusesValuesThatCannotBeStored)
{
    UserDefaults defaults(path());
    defaults.setInteger(1, "k");
    // A refused setObject keeps the previous value in memory and on disk, even when the bad value
    // is only nested inside an array.
    EXPECT_FALSE(defaults.setObject(objectReference(), "k"));
    EXPECT_FALSE(defaults.setObject(Value::array({ 1, Value(Error("d", 1)) }), "k"));
    EXPECT_EQ(defaults.objectForKey("k"), Value(1));
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.objectForKey("k"), Value(1));
}

TEST_F(UserDefaultsTest, DamagedFileLoadsEmptyAndIsKeptAside)
{
    const char* damaged[] = {
        "{\"a\": 1,",                 // cut short
        "[1, 2]",                     // not a dictionary
        "{\"d\": {\"$data\": \"!!\"}}", // a tag that does not decode
        "{\"$date\": 1, \"x\": 2}",     // an unwrapped "$" key
        "\xff\xfe",
        "",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Each damaged text gets its own folder, so the single file set aside for it can be
        // counted.
        ScopedDataFolder caseFolder;
        std::string file = caseFolder.path() + "/defaults.json";
        writeText(file, text);

        UserDefaults defaults(file);
        EXPECT_EQ(defaults.dictionaryRepresentation().count(), 0u);

        auto names = namesIn(caseFolder.path());
        ASSERT_EQ(names.size(), 1u);
        // rfind from position 0 is a prefix test. The damaged file is renamed with a "corrupt-"
        // suffix and its bytes are kept, while the store starts empty.
        EXPECT_EQ(names[0].rfind("defaults.json.corrupt-", 0), 0u) << names[0];
        EXPECT_EQ(readText(caseFolder.path() + "/" + names[0]), text);

        // A write after recovery creates a new owner-only file that a fresh instance reads back.
        defaults.setString("v", "fresh");
        EXPECT_EQ(permissionsOf(file), 0600u);
        EXPECT_EQ(UserDefaults(file).stringForKey("fresh"), "v");
    }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsLeftAloneAndChangesFail)
{
    UserDefaults(path()).setString("13800000000", "QVUserName");
    std::string before = readText(path());

    // In a child process, so that no other test meets the exhausted descriptors. Each failed
    // check exits with its own code.
    auto child = [&] {
        std::unique_ptr<UserDefaults> defaults;
        // Each flag starts true, so a check passes only if the call really reports false or no
        // value.
        bool sawName = true;
        bool changed = true;
        bool synchronized = true;
        // With no free descriptors the file cannot be read. The key then reads as missing, both
        // setters refuse, and synchronize fails.
        withoutFreeDescriptors([&] {
            defaults = std::make_unique<UserDefaults>(path());
            sawName = defaults->stringForKey("QVUserName").has_value();
            changed = defaults->setString("other", "QVUserName") || defaults->setInteger(1, "fresh");
            synchronized = defaults->synchronize();
        });
        // The parent sees only the exit status, so each failed check uses its own code.
        if (sawName || changed || synchronized)
            return sawName ? 10 : changed ? 11 : 12;
        // Once descriptors are free again the next use reads the file.
        if (defaults->stringForKey("QVUserName") != "13800000000")
            return 20;
        // Once descriptors are free, the same instance reads the file. "fresh" must still be
        // absent, which shows that the refused change was not kept in memory.
        return defaults->objectForKey("fresh").isNull() ? 0 : 21;
    };
    // EXPECT_EXIT forks. std::_Exit ends the child at once without running atexit handlers or
    // static destructors, so the child leaves with only its result code.
    EXPECT_EXIT(std::_Exit(child()), ::testing::ExitedWithCode(0), "");

    // Neither the file nor the folder changed: no rewrite, no temporary file and no file set
    // aside.
    EXPECT_EQ(readText(path()), before);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "defaults.json" });
}

TEST_F(UserDefaultsTest, TextThatIsNotUtf8IsRefusedAtTheCall)
{
    // Each string here is not valid UTF-8. Every setter must refuse it as a value, a key, an array
    // element, a dictionary key or a value nested deeper, and StoreFile::encode refuses it too.
    const std::string notUtf8[] = { "\xff", "abc\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80" };
    UserDefaults defaults(path());
    ASSERT_TRUE(defaults.setString("kept", "k"));
    for (const auto& bad : notUtf8) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        EXPECT_FALSE(defaults.setString(bad, "k"));
        EXPECT_FALSE(defaults.setString("v", bad)) << "as a key";
        EXPECT_FALSE(defaults.setArray({ "ok", bad }, "k"));
        EXPECT_FALSE(defaults.setDictionary({ { bad, 1 } }, "k"));
        EXPECT_FALSE(defaults.setObject(Value::dictionary({ { "inner", Value::array({ bad }) } }), "k"));
        EXPECT_FALSE(StoreFile::encode(Value(bad)).has_value());
    }
    // Every refused call left the earlier value in place and added no key.
    EXPECT_EQ(defaults.stringForKey("k"), "kept");
    EXPECT_EQ(defaults.dictionaryRepresentation().count(), 1u);

    // Every Unicode text, bytes in data, and keys survive a reopen exactly.
    const std::string text = "店长 \xF0\x9F\x8D\x9E e\xCC\x81 \x7F";
    ASSERT_TRUE(defaults.setString(text, text));
    // Data is stored apart from text, so bytes that are not valid UTF-8 are accepted here and come
    // back exactly.
    ASSERT_TRUE(defaults.setData(Bytes { 0xff, 0xc3, 0x28 }, "raw"));
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.stringForKey(text), text);
    EXPECT_EQ(reopened.dataForKey("raw"), (Bytes { 0xff, 0xc3, 0x28 }));
}

TEST_F(UserDefaultsTest, StandardDefaultsLiveInThePreferencesFolderAndReload)
{
    // Reset is called first so that state cached by another test does not carry into this one.
    UserDefaults::resetForTesting();
    auto& standard = UserDefaults::standardUserDefaults();
    // The shared file sits in a Preferences subfolder of the data folder, and that subfolder is
    // created owner-only.
    EXPECT_EQ(standard.filePath(), folder.path() + "/Preferences/defaults.json");
    EXPECT_EQ(permissionsOf(folder.path() + "/Preferences"), 0700u);

    standard.setString("first", "QVIntroVer");
    {
        // A second instance rewrites the file behind the shared one; the shared instance keeps its
        // cached "first" until a reset makes it reread.
        UserDefaults other(standard.filePath());
        other.setString("second", "QVIntroVer");
    }
    EXPECT_EQ(standard.stringForKey("QVIntroVer"), "first");
    UserDefaults::resetForTesting();
    // The reference taken before the reset still works after it, and it now sees the file's new
    // value.
    EXPECT_EQ(standard.stringForKey("QVIntroVer"), "second");

    // A new data folder is picked up on reset.
    {
        ScopedDataFolder other;
        // With another data folder in effect, reset points the shared instance there, where the
        // key is absent. After the inner folder's destructor restores the variable, the next reset
        // brings back "second".
        UserDefaults::resetForTesting();
        EXPECT_TRUE(standard.objectForKey("QVIntroVer").isNull());
        EXPECT_EQ(standard.filePath(), other.path() + "/Preferences/defaults.json");
    }
    UserDefaults::resetForTesting();
    EXPECT_EQ(standard.stringForKey("QVIntroVer"), "second");
}

TEST_F(UserDefaultsTest, SynchronizeRetriesAWriteThatFailed)
{
    std::string sub = folder.path() + "/sub";
    std::filesystem::create_directory(sub);
    UserDefaults defaults(sub + "/defaults.json");
    defaults.setInteger(1, "k");
    // Removing the folder makes the next write fail, while the value still changes in memory.
    std::filesystem::remove_all(sub); // the next write has nowhere to go
    defaults.setInteger(2, "k");
    EXPECT_EQ(defaults.integerForKey("k"), 2) << "memory keeps the change";
    // synchronize retries the pending write: it fails while the folder is missing and succeeds
    // once the folder exists.
    EXPECT_FALSE(defaults.synchronize());
    std::filesystem::create_directory(sub);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(sub + "/defaults.json").integerForKey("k"), 2);
    EXPECT_TRUE(defaults.synchronize()) << "nothing left to write";
}

// Setting what a key already holds leaves the file alone (a write replaces the file, so its
// inode tells); a value of another kind that compares equal (1.0 for 1) is a change.
TEST_F(UserDefaultsTest, SettingTheSameValueAgainDoesNotRewriteTheFile)
{
    // A write replaces the file, so a new inode number shows that a rewrite happened; 0 means the
    // file is missing.
    auto inode = [&]() -> ino_t {
        struct stat info {};
        return ::stat(path().c_str(), &info) == 0 ? info.st_ino : 0;
    };
    struct Case {
        const char* key;
        Value first;
        Value again;
        bool rewrites;
    };
    std::vector<Case> cases {
        { "text", Value("138"), Value("138"), false },
        { "number", Value(1), Value(1), false },
        { "date", Value(Date(99)), Value(Date(99)), false },
        { "list", Value::array({ 1, "a" }), Value::array({ 1, "a" }), false },
        { "other text", Value("138"), Value("139"), true },
        { "kind", Value(1), Value(1.0), true },
        { "kind in a list", Value::array({ 1 }), Value::array({ 1.0 }), true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh instance for each case, all on the same file.
        UserDefaults defaults(path());
        ASSERT_TRUE(defaults.setObject(c.first, c.key));
        auto before = inode();
        ASSERT_NE(before, 0u);
        ASSERT_TRUE(defaults.setObject(c.again, c.key));
        EXPECT_EQ(inode() != before, c.rewrites);
        // The file must hold the second value with its own kinds, so a 1.0 written over 1 really
        // reached the disk.
        EXPECT_TRUE(sameKinds(UserDefaults(path()).objectForKey(c.key), c.again));
    }
}

TEST(StoreFileTest, Base64RoundTripsAndRejectsMalformedText)
{
    // Lengths 0 through 6 cover each remainder modulo 3, and so each padding case, at least twice.
    for (std::size_t n = 0; n < 7; ++n) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i)
            b.push_back(static_cast<std::uint8_t>(0xF0 + i));
        EXPECT_EQ(StoreFile::base64Decode(StoreFile::base64Encode(b)), b) << n;
    }
    EXPECT_EQ(StoreFile::base64Encode(Bytes { 'M', 'a' }), "TWE=");
    // Refused: missing padding, padding in the middle, text after padding, and a character outside
    // the alphabet.
    for (const char* bad : { "TWE", "T=E=", "TW==TWE=", "TW*=" })
        EXPECT_FALSE(StoreFile::base64Decode(bad)) << bad;
}
