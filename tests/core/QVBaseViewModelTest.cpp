/*
 * Tests the model mapping in QVBaseViewModel and the Inspecting reflection helpers it uses.
 * initWithInfo creates a model and fills only the properties its class declares itself. The source
 * is a dictionary or any object whose getters share those names. Missing or null members take the
 * class defaults, every value then passes through convertValue, and the result is coerced to the
 * property's type. convertToDic writes a model back to a dictionary. Inspecting lists a class's
 * own properties, caches the list per object, and names types from type encodings. The last test
 * uses the virtual clock to time the debug error signal.
 */
#include "core/NSObjectInspecting.h"
#include "core/QVBaseViewModel.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace maptest {

class MapTestParent : public QVBaseViewModel {
public:
    // title is declared on the parent only, so mapping a MapTestModel must leave it alone.
    CM_PROPERTIES(MapTestParent, QVBaseViewModel, (std::optional<std::string>, title, setTitle));
    static std::shared_ptr<MapTestParent> create() { return std::shared_ptr<MapTestParent>(new MapTestParent); }

protected:
    MapTestParent() = default;
};

using Strings = std::vector<std::string>;

class MapTestModel : public MapTestParent {
public:
    CM_PROPERTIES(MapTestModel, MapTestParent,
        (std::optional<std::string>, name, setName),
        (int64_t, count, setCount),
        (double, price, setPrice),
        (bool, enabled, setEnabled),
        (int, level, setLevel),
        (std::optional<std::string>, remark, setRemark),
        (std::optional<fnd::Date>, createTime, setCreateTime),
        (Strings, tags, setTags),
        (std::optional<std::string>, kept, setKept),
        (std::optional<std::string>, origin, setOrigin),
        (fnd::Value, info, setInfo, "NSDictionary"),
        (std::shared_ptr<MapTestParent>, parent, setParent),
        (readonly, std::string, summary));

    static std::shared_ptr<MapTestModel> create() { return std::shared_ptr<MapTestModel>(new MapTestModel); }
    // Computed from name and count. For example, name "n" and count 12 give "n#12", and a missing
    // name gives "#0".
    std::string summary() const { return name().value_or("") + "#" + std::to_string(count()); }

    fnd::Value defaultValue() const override
    {
        // Defaults fill only members that are missing or null. A present value, even 0 or "", wins
        // over them.
        return fnd::Value::dictionary({ { "level", 3 }, { "remark", "none" } });
    }
    fnd::Value convertValue(const fnd::Value& value, const std::string& property) override
    {
        // Splits text at semicolons. For "a;b;c": start 0 and end 1 give "a", then "b", then start
        // 4 finds no ';', so end is 5, "c" is added, and start becomes 6, which ends the loop.
        // Because the loop runs while start <= size, a trailing ';' adds an empty last entry, and
        // empty text gives one empty entry.
        if (property == "tags" && value.isString()) {
            fnd::Value list = fnd::Value::array();
            std::string text = *value.asString();
            for (std::size_t start = 0; start <= text.size();) {
                auto end = std::min(text.find(';', start), text.size());
                list.append(text.substr(start, end - start));
                start = end + 1;
            }
            return list;
        }
        // A null result makes the mapper leave the property untouched, so kept stays unset even
        // when the info gives it.
        if (property == "kept")
            return {}; // never written by the mapping
        // Conversion also runs for members absent from the info, which is why a nil info still
        // leaves origin as "made".
        if (property == "origin" && value.isNull())
            return "made";
        return value;
    }

protected:
    MapTestModel() = default;
};

// A model without defaults or conversions: only a nil-able text and an integer.
class DicTestModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(DicTestModel, QVBaseViewModel,
        (std::optional<std::string>, name, setName),
        (int64_t, count, setCount));
};

// An object that does not adopt QVInspectingModel but has getters of the model's names.
class PlainSource : public fnd::Object {
public:
    CM_PROPERTIES(PlainSource, fnd::Object,
        (std::string, name, setName),
        (int64_t, count, setCount),
        (bool, enabled, setEnabled),
        (fnd::Date, createTime, setCreateTime));
};

CM_DEFINE_CLASS(MapTestParent)
CM_DEFINE_CLASS(MapTestModel)
CM_DEFINE_CLASS(DicTestModel)
CM_DEFINE_CLASS(PlainSource)

// A subclass that declares no properties of its own but other defaults: it maps the same
// properties as its superclass, with its own defaults.
class OtherDefaultsModel : public MapTestModel {
public:
    static std::shared_ptr<OtherDefaultsModel> create() { return std::shared_ptr<OtherDefaultsModel>(new OtherDefaultsModel); }
    // Replaces the superclass defaults outright and does not merge with them: level gets 8 and
    // remark gets no default.
    fnd::Value defaultValue() const override { return fnd::Value::dictionary({ { "level", 8 } }); }

protected:
    OtherDefaultsModel() = default;
};

}

namespace {

using namespace maptest;
using fnd::Value;

// Records a test failure on bad JSON, then returns a null Value so the calling test keeps running.
Value json(const char* text)
{
    auto v = Value::parseJson(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Value());
}

// 2016-05-01 08:30:00 in Asia/Shanghai (UTC+8), the tests' time zone.
constexpr double May1st0830 = 1462062600;

TEST(QVBaseViewModel, MapsOnlyTheClassesOwnPropertiesWithDefaultsConversionsAndDates)
{
    struct Case {
        const char* what;
        const char* info; // JSON; "" stands for nil
        std::function<void(const MapTestModel&)> check;
    };
    const Case cases[] = {
        { "a superclass's property is not filled", R"({"title":"t","name":"n"})",
            [](auto& m) {
                // The superclass property stays unset though the info holds it, while the class's
                // own name is filled.
                EXPECT_EQ(m.title(), std::nullopt);
                EXPECT_EQ(m.name(), "n");
            } },
        { "defaults fill missing members only", R"({"name":"n"})",
            [](auto& m) {
                EXPECT_EQ(m.level(), 3);
                EXPECT_EQ(m.remark(), "none");
            } },
        { "present zero and empty text are kept", R"({"level":0,"remark":""})",
            [](auto& m) {
                EXPECT_EQ(m.level(), 0);
                EXPECT_EQ(m.remark(), "");
            } },
        { "JSON null counts as missing", R"({"level":null,"remark":null})",
            [](auto& m) {
                // null is treated like a missing member, so the defaults fill level and remark.
                EXPECT_EQ(m.level(), 3);
                EXPECT_EQ(m.remark(), "none");
            } },
        { "nil info fills only the defaults", "",
            [](auto& m) {
                EXPECT_EQ(m.level(), 3);
                EXPECT_EQ(m.remark(), "none");
                EXPECT_EQ(m.name(), std::nullopt);
                EXPECT_EQ(m.count(), 0);
                // origin comes from convertValue even though there was no info at all.
                EXPECT_EQ(m.origin(), "made");
            } },
        { "an info of another kind reads as nil", R"([{"name":"n"}])",
            [](auto& m) {
                // A top-level array is not read as a dictionary, so nothing is mapped, though the
                // defaults still apply.
                EXPECT_EQ(m.name(), std::nullopt);
                EXPECT_EQ(m.level(), 3);
            } },
        { "a date in the server's format", R"({"createTime":"2016-05-01 08:30:00"})",
            [](auto& m) { EXPECT_EQ(m.createTime(), fnd::Date(May1st0830)); } },
        { "scalars from numbers and numeric text", R"({"count":"12","enabled":1,"price":"3.5","level":7.9})",
            [](auto& m) {
                // Numeric text is parsed, so "12" gives 12 and "3.5" gives 3.5. The number 7.9 is
                // truncated to 7 for the int level.
                EXPECT_EQ(m.count(), 12);
                EXPECT_TRUE(m.enabled());
                EXPECT_DOUBLE_EQ(m.price(), 3.5);
                EXPECT_EQ(m.level(), 7);
            } },
        { "members of unusable types are skipped", R"({"count":{"a":1},"enabled":[1],"name":[1,2],"level":{}})",
            [](auto& m) {
                // A member of an unusable type is skipped, yet it is not treated as missing: level
                // stays 0, not the default 3.
                EXPECT_EQ(m.count(), 0);
                EXPECT_FALSE(m.enabled());
                EXPECT_EQ(m.name(), std::nullopt);
                EXPECT_EQ(m.level(), 0);
            } },
        { "a number in a text property becomes its text", R"({"name":42})",
            [](auto& m) { EXPECT_EQ(m.name(), "42"); } },
        { "the conversion's value is stored", R"({"tags":"a;b;c","info":{"k":1}})",
            [](auto& m) {
                // tags holds convertValue's split, and info keeps the nested dictionary as a
                // Value.
                EXPECT_EQ(m.tags(), (Strings { "a", "b", "c" }));
                EXPECT_EQ(m.info(), json(R"({"k":1})"));
            } },
        { "a nil conversion leaves the property; a made value is stored", R"({"kept":"x","origin":"given"})",
            [](auto& m) {
                // kept stays unset because convertValue returns null for it. origin keeps the
                // given text because the value was not null.
                EXPECT_EQ(m.kept(), std::nullopt);
                EXPECT_EQ(m.origin(), "given");
            } },
        { "read-only and unknown members are ignored", R"({"summary":"s","unknown":1,"name":"n"})",
            [](auto& m) { EXPECT_EQ(m.summary(), "n#0"); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty case string gives a null Value and is not parsed as JSON.
        Value info = *c.info ? json(c.info) : Value();
        auto model = QVBaseViewModel::initWithInfo<MapTestModel>(info);
        ASSERT_NE(model, nullptr);
        c.check(*model);
    }
}

TEST(QVBaseViewModel, EachClassMapsWithItsOwnDefaults)
{
    // Mapped in turns, so that neither class's defaults can stand in for the other's.
    for (int round = 0; round < 2; ++round) {
        auto model = QVBaseViewModel::initWithInfo<MapTestModel>(json(R"({"name":"a"})"));
        auto other = QVBaseViewModel::initWithInfo<OtherDefaultsModel>(json(R"({"name":"b"})"));
        // The two classes keep separate defaults in both rounds, so neither class's defaults are
        // carried over to the other.
        EXPECT_EQ(model->level(), 3);
        EXPECT_EQ(model->remark(), "none");
        EXPECT_EQ(other->name(), "b");
        EXPECT_EQ(other->level(), 8);
        EXPECT_EQ(other->remark(), std::nullopt);
        // convertValue is inherited, so the subclass still makes origin.
        EXPECT_EQ(other->origin(), "made");
    }
}

TEST(QVBaseViewModel, RefillingKeepsWhatIsMissingAndStoresAnUnreadableDateAsNil)
{
    auto model = QVBaseViewModel::initWithInfo<MapTestModel>(json(R"({"name":"n","count":5})"));
    model->setCreateTime(fnd::Date(May1st0830));
    model->setLevel(9);
    // A date text without a time of day does not match the server format, and it clears createTime
    // instead of leaving it as it was.
    model->setupWithInfo(json(R"({"createTime":"2016-05-01","remark":"r"})"));
    // Members absent from the refill keep their earlier values.
    EXPECT_EQ(model->name(), "n");
    EXPECT_EQ(model->count(), 5);
    EXPECT_EQ(model->remark(), "r");
    // The default replaces a value set earlier, as a missing member takes the class default.
    EXPECT_EQ(model->level(), 3);
    EXPECT_EQ(model->createTime(), std::nullopt);

    // A date given as a date object is stored as it is.
    model->setupWithInfo(Value::dictionary({ { "createTime", fnd::Date(100) } }));
    EXPECT_EQ(model->createTime(), fnd::Date(100));
}

TEST(QVBaseViewModel, CopiesFromAnyObjectWithGettersOfTheSameNames)
{
    auto plain = std::make_shared<PlainSource>();
    plain->setName("copied");
    plain->setCount(8);
    plain->setEnabled(true);
    plain->setCreateTime(fnd::Date(May1st0830));
    // Value(plain) wraps the object itself, and the mapper reads its getters by property name.
    auto fromPlain = QVBaseViewModel::initWithInfo<MapTestModel>(Value(plain));
    EXPECT_EQ(fromPlain->name(), "copied");
    EXPECT_EQ(fromPlain->count(), 8);
    EXPECT_TRUE(fromPlain->enabled());
    EXPECT_EQ(fromPlain->createTime(), fnd::Date(May1st0830));
    // Names the source does not answer take the defaults.
    EXPECT_EQ(fromPlain->level(), 3);

    auto parent = MapTestParent::create();
    auto original = QVBaseViewModel::initWithInfo<MapTestModel>(
        json(R"({"name":"m","count":3,"price":1.25,"enabled":true,"level":4,"remark":"r","tags":"x;y","info":{"a":[1]}})"));
    original->setParent(parent);
    original->setTitle("not copied");
    // Copies from another model through its getters. parent is the same pointer afterwards, and
    // the superclass's title is not copied.
    auto copy = QVBaseViewModel::initWithInfo<MapTestModel>(Value(original));
    // The written-out dictionaries match, so every written property came across.
    EXPECT_EQ(copy->convertToDic(), original->convertToDic());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->title(), std::nullopt);
}

TEST(QVBaseViewModel, ConvertToDicHoldsOwnNonNilPropertiesWithScalarsAsNumbers)
{
    auto empty = std::make_shared<DicTestModel>();
    // An empty model writes count as 0, because a scalar always has a value, but leaves out the
    // null name.
    EXPECT_EQ(empty->convertToDic(), json(R"({"count":0})"));

    auto model = QVBaseViewModel::initWithInfo<MapTestModel>(json(R"({"name":"n","count":"12","tags":"a"})"));
    model->setTitle("superclass");
    auto dic = model->convertToDic();
    EXPECT_EQ(dic["name"], Value("n"));
    EXPECT_EQ(dic["count"], Value(12));
    // enabled is written as false though the info never gave it, since scalars are always written.
    EXPECT_EQ(dic["enabled"], Value(false));
    EXPECT_EQ(dic["tags"], json(R"(["a"])"));
    EXPECT_EQ(dic["summary"], Value("n#12"));
    // title is the superclass's property. createTime, kept, parent and info are null here, so none
    // of them is written.
    for (auto absent : { "title", "createTime", "kept", "parent", "info" })
        EXPECT_FALSE(dic.contains(absent)) << absent;
}

TEST(QVBaseViewModel, InitWithInfoByClassName)
{
    auto model = QVBaseViewModel::initWithInfo("DicTestModel", json(R"({"name":"n","count":2})"));
    auto dic = std::dynamic_pointer_cast<DicTestModel>(model);
    ASSERT_NE(dic, nullptr);
    EXPECT_EQ(dic->name(), "n");
    EXPECT_EQ(dic->count(), 2);
    // PlainSource is a registered class but not a QVBaseViewModel, so by-name creation gives
    // nullptr, as for an unknown name.
    EXPECT_EQ(QVBaseViewModel::initWithInfo("PlainSource", Value()), nullptr);
    EXPECT_EQ(QVBaseViewModel::initWithInfo("NoSuchModel", Value()), nullptr);
}

TEST(Inspecting, PropertyListsAreTheClassesOwnAndCachedPerObject)
{
    auto model = MapTestModel::create();
    const Strings own { "name", "count", "price", "enabled", "level", "remark", "createTime", "tags", "kept", "origin",
        "info", "parent", "summary" };
    auto& names = Inspecting::propertyNames(*model);
    EXPECT_EQ(names, own);
    // Asking again for the same object returns the same list, while another object gets a list of
    // its own.
    EXPECT_EQ(&Inspecting::propertyNames(*model), &names);
    EXPECT_NE(&Inspecting::propertyNames(*MapTestModel::create()), &names);
    EXPECT_EQ(Inspecting::propertyNames(*MapTestParent::create()), Strings { "title" });
    EXPECT_EQ(Inspecting::propertyNamesForClassOnly<MapTestModel>(), own);
    EXPECT_EQ(Inspecting::propertyNamesForClassOnly("MapTestParent"), Strings { "title" });
    EXPECT_EQ(Inspecting::propertyNamesIncludingSuperclassProperties<MapTestModel>(), own);
    // The base model declares nothing of its own, so its list is empty.
    EXPECT_TRUE(Inspecting::propertyNames(*std::make_shared<QVBaseViewModel>()).empty());

    // A class that does not adopt QVInspectingModel reports nothing, though it declares properties.
    PlainSource plain;
    EXPECT_TRUE(Inspecting::propertyNames(plain).empty());
    EXPECT_TRUE(Inspecting::propertyNamesIncludingSuperclassProperties<PlainSource>().empty());
    // Lists the declared properties whether or not the class adopts the protocol, which gives
    // PlainSource's four.
    EXPECT_EQ(Inspecting::propertyNamesForClassOnly(plain).size(), 4u);

    EXPECT_EQ(Inspecting::className(*model), "MapTestModel");
    EXPECT_EQ(Inspecting::className<MapTestParent>(), "MapTestParent");
}

TEST(Inspecting, PropertyTypesAndClasses)
{
    struct Case {
        const char* property;
        const char* type;
        std::optional<std::string> cls;
    };
    const Case cases[] = {
        { "name", "NSString", "NSString" },
        { "count", "long long", std::nullopt },
        { "enabled", "BOOL", std::nullopt },
        { "createTime", "NSDate", "NSDate" },
        { "info", "NSDictionary", "NSDictionary" },
        { "parent", "MapTestParent", "MapTestParent" },
        { "title", "NSString", "NSString" }, // found on the superclass
        { "missing", "", std::nullopt },
    };
    auto model = MapTestModel::create();
    for (auto& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(Inspecting::typeOfPropertyNamed(*model, c.property), c.type);
        EXPECT_EQ(Inspecting::classOfPropertyNamed(*model, c.property), c.cls);
    }
}

TEST(Inspecting, TypeNamesForTypeEncodings)
{
    // Each encoding starts with T. A named struct gives its name, an anonymous struct gives
    // "struct", and encodings without a mapping, such as a class-named object or TB, come back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "Tq", "long long" },
        { "TQ", "unsigned long long" },
        { "Tc", "char" },
        { "T*", "char*" },
        { "T^c", "char*" },
        { "T^*", "char**" },
        { "T^v", "void*" },
        { "T@", "id" },
        { "T#", "Class" },
        { "T:", "SEL" },
        { "T{CGRect={CGPoint=dd}{CGSize=dd}}", "CGRect" },
        { "T{?=ii}", "struct" },
        { "T@\"NSDate\"", "T@\"NSDate\"" },
        { "TB", "TB" },
        { "", "" },
    };
    for (auto& [encoding, name] : cases)
        EXPECT_EQ(Inspecting::typeNameForTypeEncoding(encoding), name) << encoding;
    // The setter name puts "set" before the capitalised first letter and keeps the rest, trailing
    // underscore included.
    EXPECT_EQ(Inspecting::setterMethodNameForPropertyName("propertyNames_"), "setPropertyNames_");
}

class QVBaseViewModelClockTest : public VirtualClockFixture { };

TEST_F(QVBaseViewModelClockTest, DebugErrorSignalFailsAfterOneSecond)
{
    auto model = MapTestModel::create();
    std::optional<fnd::Error> error;
    bool valueOrCompletion = false;
    // Three handlers, for next value, error and completion. Only the error handler should ever
    // fire.
    auto subscription = model->debugErrorSignal().subscribe(
        [&](const Value&) { valueOrCompletion = true; }, [&](const fnd::Error& e) { error = e; },
        [&] { valueOrCompletion = true; });
    // The error is not sent at 0.99 s and is sent once the clock reaches exactly 1 s.
    advance(0.99);
    EXPECT_FALSE(error);
    advance(0.01);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "Cratemill");
    EXPECT_EQ(error->code(), 8888);
    // The description starts with the model's class name.
    EXPECT_EQ(error->localizedDescription(), "MapTestModel Test Error...");
    EXPECT_FALSE(valueOrCompletion);
}

}
