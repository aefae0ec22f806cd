/*
 * Tests the property tables built by CM_PROPERTIES. Each class lists its own properties in
 * declaration order and links to its superclass's table. valueForKey and setValueForKey look a key
 * up along that chain, either reading the property as a Value or converting a Value into the
 * declared type. Counted joins the table through a PropertyStorage specialisation, accessor
 * entries go through hand-written getter and setter, and readonly entries are listed but never
 * written.
 */
#include "platform/foundation/Properties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace proptest {

// A value holder that counts assignments, standing in for an observable property of a higher
// layer: it takes part in the property table through a PropertyStorage specialisation.
template<class T>
struct Counted {
    T value {};
    // Counts calls to set, whether they come by key or through the typed setter, so a test can
    // tell whether a write reached the holder.
    int assignments { 0 };
};

}

// Lets the table store a Counted<T>: values go in and out as T, so level reads, converts and
// reports its type as a plain int64_t, while set also bumps the count.
template<class T>
struct fnd::PropertyStorage<proptest::Counted<T>> {
    using ValueType = T;
    using Member = proptest::Counted<T>;
    using GetResult = T;
    static T get(const Member& m) { return m.value; }
    static void set(Member& m, T v)
    {
        m.value = std::move(v);
        ++m.assignments;
    }
};

namespace proptest {

class PropTestItem : public fnd::Object {
public:
    CM_PROPERTIES(PropTestItem, fnd::Object, (std::string, name, setName));
};

class PropTestItemSub : public PropTestItem {
public:
    CM_PROPERTIES(PropTestItemSub, PropTestItem, (int, rank, setRank));
};

class PropTestOther : public fnd::Object {
public:
    // Declares no properties, so its table exists but is empty, unlike a plain Object, which has
    // none.
    CM_PROPERTIES(PropTestOther, fnd::Object);
};

class PropTestBase : public fnd::Object {
public:
    CM_PROPERTIES(PropTestBase, fnd::Object,
        (std::string, title, setTitle),
        (int, count, setCount));
};

using ItemList = std::vector<std::shared_ptr<PropTestItem>>;

class PropTestModel : public PropTestBase {
public:
    // A fourth element, as on extra, overrides the reported type name. accessor entries use the
    // class's own lazyItem and setLazyItem, and a readonly entry names only a getter, here
    // summary.
    CM_PROPERTIES(PropTestModel, PropTestBase,
        (int64_t, goodsId, setGoodsId),
        (double, price, setPrice),
        (int, unitFactor, setUnitFactor),
        (float, ratio, setRatio),
        (bool, agentBind, setAgentBind),
        (std::optional<std::string>, brand, setBrand),
        (fnd::Date, createTime, setCreateTime),
        (std::optional<fnd::Date>, expireTime, setExpireTime),
        (fnd::Value, info, setInfo),
        (fnd::Value, extra, setExtra, "NSDictionary"),
        (std::shared_ptr<PropTestItem>, item, setItem),
        (ItemList, items, setItems),
        (std::vector<std::string>, pictures, setPictures),
        (Counted<int64_t>, level, setLevel),
        (accessor, std::shared_ptr<PropTestItem>, lazyItem, setLazyItem),
        (readonly, std::string, summary));

    // Made on first read, like a lazily created command.
    std::shared_ptr<PropTestItem> lazyItem() const
    {
        // The getter is const yet creates the item on first read, which is why m_lazy is mutable;
        // later reads return the same pointer.
        if (!m_lazy)
            m_lazy = std::make_shared<PropTestItem>();
        return m_lazy;
    }
    void setLazyItem(std::shared_ptr<PropTestItem> item) { m_lazy = std::move(item); }
    // For example, title "tea" and goodsId 8 give "tea#8".
    std::string summary() const { return title() + "#" + std::to_string(goodsId()); }
    int levelAssignments() const { return m_level.assignments; }

private:
    mutable std::shared_ptr<PropTestItem> m_lazy;
};

CM_DEFINE_CLASS(PropTestItem)
CM_DEFINE_CLASS(PropTestItemSub)
CM_DEFINE_CLASS(PropTestOther)
CM_DEFINE_CLASS(PropTestBase)
CM_DEFINE_CLASS(PropTestModel)

}

namespace {

using namespace proptest;

using fnd::Value;

TEST(Properties, ListOwnPropertiesInDeclarationOrderAndChainToTheSuperclass)
{
    auto& table = PropTestModel::propertyTable();
    EXPECT_EQ(table.className(), "PropTestModel");
    // Only the model's own sixteen properties are listed. title lives in PropTestBase, so
    // ownProperty misses it while property finds it through the superclass link.
    EXPECT_EQ(table.propertyNames(),
        (std::vector<std::string> { "goodsId", "price", "unitFactor", "ratio", "agentBind", "brand", "createTime", "expireTime",
            "info", "extra", "item", "items", "pictures", "level", "lazyItem", "summary" }));
    EXPECT_EQ(table.ownProperty("title"), nullptr);
    ASSERT_NE(table.property("title"), nullptr);

    ASSERT_EQ(table.superclass(), &PropTestBase::propertyTable());
    EXPECT_EQ(PropTestBase::propertyTable().propertyNames(), (std::vector<std::string> { "title", "count" }));
    EXPECT_EQ(PropTestBase::propertyTable().superclass(), nullptr);
    EXPECT_TRUE(PropTestOther::propertyTable().properties().empty());

    auto model = std::make_shared<PropTestModel>();
    EXPECT_EQ(fnd::PropertyTable::of(*model), &table);
    EXPECT_EQ(model->className(), "PropTestModel");
    // A subclass reports its own name and table through a reference to its superclass.
    std::shared_ptr<PropTestItem> sub = std::make_shared<PropTestItemSub>();
    EXPECT_EQ(sub->className(), "PropTestItemSub");
    EXPECT_EQ(fnd::PropertyTable::of(*sub), &PropTestItemSub::propertyTable());
}

TEST(Properties, DeclaredTypeNames)
{
    struct Case {
        const char* property;
        const char* type;
    };
    // Type names follow the declared type. 64-bit integers and the Counted holder give long long,
    // bool gives BOOL, and strings, plain or optional, give NSString. Dates give NSDate, a Value
    // gives id unless overridden, object pointers give their class name and vectors give NSArray.
    // An unknown key gives an empty string.
    const Case cases[] = {
        { "goodsId", "long long" },
        { "price", "double" },
        { "unitFactor", "int" },
        { "ratio", "float" },
        { "agentBind", "BOOL" },
        { "brand", "NSString" },
        { "title", "NSString" }, // declared by the superclass
        { "count", "int" },
        { "createTime", "NSDate" },
        { "expireTime", "NSDate" },
        { "info", "id" },
        { "extra", "NSDictionary" },
        { "item", "PropTestItem" },
        { "items", "NSArray" },
        { "pictures", "NSArray" },
        { "level", "long long" },
        { "lazyItem", "PropTestItem" },
        { "summary", "NSString" },
        { "nothing", "" },
    };
    auto& table = PropTestModel::propertyTable();
    for (auto& c : cases)
        EXPECT_EQ(table.typeOfPropertyNamed(c.property), c.type) << c.property;
}

TEST(Properties, FreshObjectsReadAsZeroEmptyOrAbsent)
{
    // goodsId reads as integer 0 and agentBind as false. Optional, Value and pointer properties
    // read as null, a plain Date as Date(0) and a vector as an empty array. An unknown key also
    // reads null.
    auto model = std::make_shared<PropTestModel>();
    EXPECT_EQ(fnd::valueForKey(*model, "goodsId").type(), Value::Type::Integer);
    EXPECT_EQ(fnd::valueForKey(*model, "goodsId"), Value(0));
    EXPECT_EQ(fnd::valueForKey(*model, "price").type(), Value::Type::Double);
    EXPECT_EQ(fnd::valueForKey(*model, "agentBind").type(), Value::Type::Bool);
    EXPECT_EQ(fnd::valueForKey(*model, "agentBind"), Value(false));
    EXPECT_EQ(fnd::valueForKey(*model, "title"), Value(""));
    EXPECT_TRUE(fnd::valueForKey(*model, "brand").isNull());
    EXPECT_EQ(fnd::valueForKey(*model, "createTime"), Value(fnd::Date(0)));
    EXPECT_TRUE(fnd::valueForKey(*model, "expireTime").isNull());
    EXPECT_TRUE(fnd::valueForKey(*model, "info").isNull());
    EXPECT_TRUE(fnd::valueForKey(*model, "item").isNull());
    EXPECT_EQ(fnd::valueForKey(*model, "items"), Value::array());
    EXPECT_TRUE(fnd::valueForKey(*model, "nothing").isNull());
}

// Each case starts from the same filled model, sets one key and reads it back.
TEST(Properties, SettingByKeyConvertsOrRefuses)
{
    // subItem is of a subclass of the item type, so item and items accept it; other is unrelated
    // and is refused.
    auto item = std::make_shared<PropTestItem>();
    auto subItem = std::make_shared<PropTestItemSub>();
    auto other = std::make_shared<PropTestOther>();
    auto makeModel = [&] {
        auto m = std::make_shared<PropTestModel>();
        m->setTitle("before");
        m->setGoodsId(5);
        m->setPrice(9.5);
        m->setUnitFactor(2);
        m->setAgentBind(true);
        m->setBrand("brand");
        m->setCreateTime(fnd::Date(50));
        m->setExpireTime(fnd::Date(60));
        m->setItem(item);
        m->setItems({ item });
        m->setPictures({ "p" });
        return m;
    };
    // An array holding a dictionary, which only the Value-typed info accepts.
    auto dictionaries = Value::array({ Value::dictionary({ { "name", "x" } }) });

    struct Case {
        const char* key;
        Value input;
        bool taken;
        Value expected;
    };
    // A leading number is parsed from a string, so " -7 apples" gives -7 and "abc" gives 0. 3.9
    // truncates to 3, 4294967301 minus 4294967296 leaves 5 in an int, and 1e300 overflows float to
    // infinity. Null is refused by numbers and plain dates, but means empty for strings,
    // optionals, pointers and vectors. One bad array element refuses the whole array.
    const Case cases[] = {
        { "goodsId", "12", true, 12 },
        { "goodsId", " -7 apples", true, -7 },
        { "goodsId", "abc", true, 0 },
        { "goodsId", 3.9, true, 3 },
        { "goodsId", true, true, 1 },
        { "goodsId", Value(), false, 5 },
        { "goodsId", dictionaries, false, 5 },
        { "unitFactor", "3", true, 3 },
        { "unitFactor", 4294967301LL, true, 5 }, // wraps to 32 bits
        { "ratio", "0.25", true, 0.25 },
        { "ratio", 1e300, true, std::numeric_limits<double>::infinity() },
        { "ratio", -1e300, true, -std::numeric_limits<double>::infinity() },
        { "price", "2.5", true, 2.5 },
        { "price", Value::dictionary(), false, 9.5 },
        { "agentBind", 0, true, false },
        { "agentBind", "0", true, false },
        { "agentBind", 0.25, true, true },
        { "agentBind", "YES", true, true },
        { "title", 12, true, "12" },
        { "title", 0.5, true, "0.5" },
        { "title", false, true, "0" },
        { "title", "", true, "" },
        { "title", Value(), true, "" },
        { "title", Value::array({ "a" }), false, "before" },
        { "title", Value(item), false, "before" },
        { "count", "4", true, 4 },
        { "brand", Value(), true, Value() },
        { "brand", 7, true, "7" },
        { "brand", fnd::Date(1), false, "brand" },
        { "createTime", fnd::Date(100), true, fnd::Date(100) },
        { "createTime", "2016-05-01 08:30:00", false, fnd::Date(50) },
        { "createTime", 100, false, fnd::Date(50) },
        { "createTime", Value(), false, fnd::Date(50) },
        { "expireTime", Value(), true, Value() },
        { "expireTime", fnd::Date(70), true, fnd::Date(70) },
        { "info", dictionaries, true, dictionaries },
        { "info", 3, true, 3 },
        { "item", Value(subItem), true, Value(subItem) },
        { "item", Value(other), false, Value(item) },
        { "item", Value::dictionary({ { "name", "x" } }), false, Value(item) },
        { "item", Value(), true, Value() },
        { "items", Value::array({ Value(subItem), Value(item) }), true, Value::array({ Value(subItem), Value(item) }) },
        { "items", dictionaries, false, Value::array({ Value(item) }) },
        { "items", Value::array({ Value(item), Value(other) }), false, Value::array({ Value(item) }) },
        { "items", Value::array({ Value(item), Value() }), false, Value::array({ Value(item) }) },
        { "items", Value(), true, Value::array() },
        { "pictures", Value::array({ "a", 2 }), true, Value::array({ "a", "2" }) },
        { "pictures", "a;b", false, Value::array({ "p" }) },
        { "pictures", Value::array({ Value::dictionary() }), false, Value::array({ "p" }) },
        { "summary", "new", false, "before#5" },
        { "nothing", 1, false, Value() },
    };
    // Each case builds a fresh model, so a refused write can be seen to leave makeModel's value.
    // The type check catches a right value of the wrong kind, such as a double where an integer is
    // expected.
    for (auto& c : cases) {
        auto model = makeModel();
        EXPECT_EQ(fnd::setValueForKey(*model, c.key, c.input), c.taken) << c.key << " <- " << c.input.dump();
        Value got = fnd::valueForKey(*model, c.key);
        EXPECT_EQ(got, c.expected) << c.key << " <- " << c.input.dump() << " gave " << got.dump();
        EXPECT_EQ(got.type(), c.expected.type()) << c.key << " <- " << c.input.dump();
    }

    // The typed accessors see what the table wrote.
    auto model = makeModel();
    // The stored array keeps the given shared pointers, so the typed getter sees subItem itself.
    fnd::setValueForKey(*model, "items", Value::array({ Value(subItem) }));
    ASSERT_EQ(model->items().size(), 1u);
    EXPECT_EQ(model->items()[0], subItem);
    fnd::setValueForKey(*model, "brand", Value());
    EXPECT_FALSE(model->brand().has_value());
}

TEST(Properties, CustomAccessorsAndHoldersTakePart)
{
    auto model = std::make_shared<PropTestModel>();

    // A holder specialised in another layer: every assignment reaches it, by key or directly.
    EXPECT_TRUE(fnd::setValueForKey(*model, "level", "4"));
    EXPECT_EQ(model->level(), 4);
    EXPECT_EQ(model->levelAssignments(), 1);
    model->setLevel(4);
    EXPECT_EQ(model->levelAssignments(), 2);
    EXPECT_EQ(fnd::valueForKey(*model, "level"), Value(4));
    EXPECT_FALSE(fnd::setValueForKey(*model, "level", Value::array()));
    EXPECT_EQ(model->levelAssignments(), 2);

    // Hand-written accessors: reading by key runs the class's own getter.
    Value lazy = fnd::valueForKey(*model, "lazyItem");
    ASSERT_TRUE(lazy.isObject());
    // That read created the item, and a direct call returns the same object.
    EXPECT_EQ(lazy.asObject(), model->lazyItem());
    auto replacement = std::make_shared<PropTestItem>();
    EXPECT_TRUE(fnd::setValueForKey(*model, "lazyItem", Value(replacement)));
    EXPECT_EQ(model->lazyItem(), replacement);

    // Read-only: listed and readable, never written.
    model->setTitle("tea");
    model->setGoodsId(8);
    auto* summary = PropTestModel::propertyTable().ownProperty("summary");
    ASSERT_NE(summary, nullptr);
    // summary has only a getter, so it is flagged read-only, yet reading it by key still computes
    // the value from title and goodsId.
    EXPECT_TRUE(summary->isReadOnly());
    EXPECT_EQ(fnd::valueForKey(*model, "summary"), Value("tea#8"));
}

TEST(Properties, KeysOfSuperclassesAndForeignObjects)
{
    auto model = std::make_shared<PropTestModel>();
    EXPECT_TRUE(fnd::setValueForKey(*model, "title", "Milk"));
    EXPECT_TRUE(fnd::setValueForKey(*model, "count", 3));
    EXPECT_EQ(model->title(), "Milk");
    EXPECT_EQ(model->count(), 3);
    EXPECT_EQ(fnd::valueForKey(*model, "title"), Value("Milk"));

    // A superclass object does not answer the subclass's keys.
    auto base = std::make_shared<PropTestBase>();
    EXPECT_FALSE(fnd::setValueForKey(*base, "goodsId", 1));
    EXPECT_TRUE(fnd::valueForKey(*base, "goodsId").isNull());

    // A property used on an object of an unrelated class reads absent and takes nothing.
    auto other = std::make_shared<PropTestOther>();
    // A property entry can be applied to any Object; on one that is not a PropTestModel it reads
    // null and set reports false.
    auto* goodsId = PropTestModel::propertyTable().ownProperty("goodsId");
    ASSERT_NE(goodsId, nullptr);
    EXPECT_TRUE(goodsId->get(*other).isNull());
    EXPECT_FALSE(goodsId->set(*other, 1));

    // Objects of classes that declare nothing have no table and ignore every key.
    fnd::Object plain;
    // A plain Object has no table at all, so lookups fail rather than search an empty one.
    EXPECT_EQ(fnd::PropertyTable::of(plain), nullptr);
    EXPECT_FALSE(fnd::setValueForKey(plain, "title", "x"));
    EXPECT_TRUE(fnd::valueForKey(plain, "title").isNull());
}

}
