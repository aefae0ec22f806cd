#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using fnd::Error;
using fnd::Value;

TEST(Value, NullAndMissingMembersReadAsAbsent)
{
    auto v = Value::parseJson(R"({"a":null,"b":[1,null],"c":{"d":"x"}})");
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->contains("a"));
    EXPECT_TRUE((*v)["a"].isNull());
    EXPECT_TRUE((*v)["zz"]["deeper"][3].isNull());
    EXPECT_EQ((*v)["b"].count(), 2u);
    EXPECT_TRUE((*v)["b"][1].isNull());
    EXPECT_EQ((*v)["c"]["d"].asString(), "x");
    EXPECT_FALSE(Value::parseJson("{broken"));
}

TEST(Value, WrongTypesNeverThrow)
{
    auto v = *Value::parseJson(R"({"n":5,"s":"12abc","arr":[1],"obj":{"k":1},"t":true})");
    // Strict readers say "absent" for another type.
    EXPECT_FALSE(v["n"].asString());
    EXPECT_FALSE(v["s"].asNumber());
    EXPECT_FALSE(v["arr"].asDictionary());
    EXPECT_EQ(v["arr"]["k"].type(), Value::Type::Null);
    EXPECT_EQ(v["obj"][0].type(), Value::Type::Null);
    EXPECT_TRUE(v["n"].items().empty());
    EXPECT_TRUE(v["s"].members().empty());
    // Lenient readers convert between strings and numbers.
    EXPECT_EQ(v["s"].integerValue(), 12);
    EXPECT_EQ(v["n"].stringValue(), "5");
    EXPECT_EQ(v["obj"].integerValue(), 0);
    EXPECT_EQ(v["t"].integerValue(), 1);
    EXPECT_TRUE(v["t"].boolValue());
    EXPECT_EQ(v["missing"].stringValue(), "");
}

TEST(Value, LenientReadingOfTexts)
{
    struct Case {
        const char* text;
        std::int64_t integer;
        double number;
        bool boolean;
    };
    const Case cases[] = {
        { "  -42xyz", -42, -42, true },
        { "+7", 7, 7, true },
        { "3.75", 3, 3.75, true },
        { "abc", 0, 0, false },
        { "", 0, 0, false },
        { "YES", 0, 0, true },
        { "true", 0, 0, true },
        { "no", 0, 0, false },
        { "0", 0, 0, false },
        { "-0009", -9, -9, true },
        { "99999999999999999999", INT64_MAX, 1e20, true },
    };
    for (auto& c : cases) {
        Value v(c.text);
        EXPECT_EQ(v.integerValue(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(v.doubleValue(), c.number) << c.text;
        EXPECT_EQ(v.boolValue(), c.boolean) << c.text;
    }
    EXPECT_EQ(Value(0.5).stringValue(), "0.5");
    EXPECT_EQ(Value(12.0).stringValue(), "12");
}

TEST(Value, CopiesDoNotShareChanges)
{
    Value a = Value::dictionary({ { "list", Value::array({ 1, 2 }) } });
    Value b = a;
    Value list = b["list"];
    list.append(3);
    b.set("list", list);
    b.set("name", "x");
    EXPECT_EQ(a["list"].count(), 2u);
    EXPECT_FALSE(a.contains("name"));
    EXPECT_EQ(b["list"].count(), 3u);
    b.set("name", Value());
    EXPECT_FALSE(b.contains("name"));
    // Changing a string as if it were a dictionary does nothing.
    Value s("text");
    s.set("k", 1);
    s.append(1);
    EXPECT_EQ(s.asString(), "text");
}

TEST(Value, JsonRoundTripAndEquality)
{
    auto v = *Value::parseJson(R"({"i":1,"d":1.5,"s":"中文","a":[true,{"x":2}]})");
    EXPECT_EQ(*Value::parseJson(v.dump()), v);
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value::parseJson("18446744073709551615")->type(), Value::Type::Double);
}

TEST(Value, HoldsObjectsAndErrors)
{
    struct Thing : fnd::Object { };
    auto thing = std::make_shared<Thing>();
    Value v = Value::dictionary({ { "obj", thing }, { "error", Error::make("D", 3, "broken") } });
    EXPECT_EQ(v["obj"].asObject<Thing>(), thing);
    EXPECT_EQ(v["error"].asError()->localizedDescription(), "broken");
    EXPECT_TRUE(v.toJson()["obj"].is_null());
}

TEST(Error, DefaultDescriptionNamesDomainAndCode)
{
    Error e("kQVServerDomain", -10000);
    EXPECT_EQ(e.localizedDescription(), "The operation couldn\u2019t be completed. (kQVServerDomain error -10000.)");
    EXPECT_FALSE(e.localizedFailureReason());
    Error f = Error::make("NSURLErrorDomain", -1001, "请求超时", "timed out");
    EXPECT_EQ(f.localizedDescription(), "请求超时");
    EXPECT_EQ(f.localizedFailureReason(), "timed out");
    EXPECT_EQ(f.code(), -1001);
}
