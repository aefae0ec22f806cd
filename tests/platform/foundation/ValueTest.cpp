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
    EXPECT_EQ(e.localizedDescription(), "未能完成操作。（\u201ckQVServerDomain\u201d错误-10000。）");
    EXPECT_FALSE(e.localizedFailureReason());
    Error f = Error::make("NSURLErrorDomain", -1001, "请求超时", "timed out");
    EXPECT_EQ(f.localizedDescription(), "请求超时");
    EXPECT_EQ(f.localizedFailureReason(), "timed out");
    EXPECT_EQ(f.code(), -1001);
}

namespace {

// `levels` arrays inside each other around 1.
Value nestedArrays(int levels)
{
    Value v(1);
    for (int i = 0; i < levels; ++i)
        v = Value(Value::Array { v });
    return v;
}

std::string nestedArrayText(int levels)
{
    return std::string(static_cast<std::size_t>(levels), '[') + "1" + std::string(static_cast<std::size_t>(levels), ']');
}

}

TEST(Value, ParsingRefusesTextNestedDeeperThanTheLimit)
{
    const int limit = Value::MaxJsonDepth;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        { nestedArrayText(limit), true },
        { nestedArrayText(limit + 1), false },
        // The reply that used to overflow the stack: a member holding 40,000 levels.
        { "{\"data\":" + std::string(40000, '[') + std::string(40000, ']') + "}", false },
        { "{\"data\":" + nestedArrayText(limit - 1) + "}", true },
        { "{\"data\":" + nestedArrayText(limit) + "}", false },
        // Objects count as levels as well as arrays.
        { [&] {
              std::string t;
              for (int i = 0; i < limit; ++i)
                  t += "{\"k\":";
              return t + "1" + std::string(static_cast<std::size_t>(limit), '}');
          }(),
            true },
        { [&] {
              std::string t;
              for (int i = 0; i < limit + 1; ++i)
                  t += "{\"k\":";
              return t + "1" + std::string(static_cast<std::size_t>(limit + 1), '}');
          }(),
            false },
        // Deep but unfinished text is refused, not read in part.
        { std::string(100000, '['), false },
    };
    for (auto& c : cases) {
        auto v = Value::parseJson(c.text);
        EXPECT_EQ(v.has_value(), c.parses) << c.text.size() << " bytes";
    }
    auto deepest = Value::parseJson(nestedArrayText(limit));
    ASSERT_TRUE(deepest);
    const Value* inner = &*deepest;
    for (int i = 0; i < limit; ++i)
        inner = &(*inner)[0];
    EXPECT_EQ(inner->asInteger(), 1);
}

TEST(Value, PrintingRefusesValuesNestedDeeperThanTheLimit)
{
    const int limit = Value::MaxJsonDepth;
    Value atLimit = nestedArrays(limit);
    std::string text = atLimit.dump();
    EXPECT_EQ(text, nestedArrayText(limit));
    EXPECT_EQ(Value::parseJson(text), atLimit);
    EXPECT_FALSE(atLimit.toJson().is_discarded());

    for (int levels : { limit + 1, 30000 }) {
        Value tooDeep = nestedArrays(levels);
        EXPECT_EQ(tooDeep.dump(), "") << levels;
        EXPECT_EQ(tooDeep.dump(2), "") << levels;
        EXPECT_TRUE(tooDeep.toJson().is_discarded()) << levels;
        // Taken apart a level at a time: a 30,000-level value would otherwise be freed recursively.
        while (tooDeep.isArray())
            tooDeep = Value(tooDeep[0]);
    }

    // A dictionary member and an error's user info each add a level.
    Value inDictionary = Value::dictionary({ { "data", nestedArrays(limit - 1) } });
    EXPECT_NE(inDictionary.dump(), "");
    EXPECT_EQ(Value::dictionary({ { "data", nestedArrays(limit) } }).dump(), "");
    Value error(Error("D", 1, Value::dictionary({ { "deep", nestedArrays(limit - 2) } })));
    EXPECT_EQ((*Value::parseJson(error.dump()))["userInfo"]["deep"], nestedArrays(limit - 2));
    EXPECT_EQ(Value(Error("D", 1, Value::dictionary({ { "deep", nestedArrays(limit - 1) } }))).dump(), "");
}

TEST(Value, ParsingKeepsNumberKindsDuplicateKeysAndWhatIsMalformed)
{
    struct Case {
        const char* text;
        std::optional<Value> expected; // nullopt: refused
        Value::Type type;
    };
    const Case cases[] = {
        { "5", Value(5), Value::Type::Integer },
        { "-5", Value(-5), Value::Type::Integer },
        { "5.0", Value(5.0), Value::Type::Double },
        { "1e3", Value(1000.0), Value::Type::Double },
        { "9223372036854775807", Value(INT64_MAX), Value::Type::Integer },
        { "-9223372036854775808", Value(INT64_MIN), Value::Type::Integer },
        { "9223372036854775808", Value(9223372036854775808.0), Value::Type::Double },
        { "-9223372036854775809", Value(-9223372036854775809.0), Value::Type::Double },
        { "1e400", std::nullopt, Value::Type::Null },
        { "true", Value(true), Value::Type::Bool },
        { "null", Value(), Value::Type::Null },
        { "\"\\u4e2d\\u6587\"", Value("中文"), Value::Type::String },
        { "\"\\ud83d\\ude00\"", Value("\xF0\x9F\x98\x80"), Value::Type::String },
        { R"({"a":1,"a":2})", Value::dictionary({ { "a", 2 } }), Value::Type::Dictionary },
        { R"({"a":1,"a":null})", Value::dictionary(), Value::Type::Dictionary },
        { R"({"a":null,"a":[1]})", Value::dictionary({ { "a", Value::array({ 1 }) } }), Value::Type::Dictionary },
        { R"([null,{}])", Value::array({ Value(), Value::dictionary() }), Value::Type::Array },
        { "  [ ]  ", Value::array(), Value::Type::Array },
        { "", std::nullopt, Value::Type::Null },
        { "{} x", std::nullopt, Value::Type::Null },
        { "[1,]", std::nullopt, Value::Type::Null },
        { "{\"a\":1 // note\n}", std::nullopt, Value::Type::Null },
        { "\"\xff\"", std::nullopt, Value::Type::Null },
        { "\"\\ud800\"", std::nullopt, Value::Type::Null },
        { "\"tab\there\"", std::nullopt, Value::Type::Null },
        { "[1, {\"a\": [2, 3}]", std::nullopt, Value::Type::Null },
        { "NaN", std::nullopt, Value::Type::Null },
    };
    for (auto& c : cases) {
        auto v = Value::parseJson(c.text);
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text;
        if (!v)
            continue;
        EXPECT_EQ(*v, *c.expected) << c.text;
        EXPECT_EQ(v->type(), c.type) << c.text;
    }
    // An escaped NUL is kept inside the text.
    EXPECT_EQ(Value::parseJson(std::string_view("\"a\\u0000b\"", 10))->asString(), std::string("a\0b", 3));
}
