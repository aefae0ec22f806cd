/*
 * Runs the network manager against a loopback server that serves one good sample reply in damaged
 * forms, and checks what reaches the code that asked. The fixture's fetch serves the sample with
 * one damage variant applied, requests it through the manager and waits for it to finish. The
 * first test walks every damage and variant, checking only that the code survives or that
 * unreadable text fails. The second picks named variants and checks their exact effect on the
 * parsed data, using depth to measure container nesting.
 */
#include "ApiFixture.h"

#include "tests/support/HostileReplies.h"

#include <gtest/gtest.h>

#include <cmath>

using fnd::Value;

namespace {

// The undamaged reply: its "data" object holds the code plus whole numbers, number text, a flag,
// text, a two-item list of dictionaries and a nested dictionary, so each kind of damage has
// something to alter.
const char* const Good = R"({"data":{"code":200,"desc":"","total":2,"price":"12.50","open":true,"title":"店",)"
                         R"("list":[{"id":1,"name":"甲"},{"id":2,"name":"乙"}],"store":{"title":"好邻居"}}})";

class HostileRepliesTest : public ApiFixture {
protected:
    // Builds a fresh reply set on each call, so the route serves only this variant. EXPECT_TRUE
    // records a failure but still returns r, so callers may get a record with neither values nor
    // an error.
    std::shared_ptr<Received> fetch(const hostile::Variant& variant)
    {
        hostile::ScreenReplies replies;
        replies.add("GET", "/api/sample", Good).serve(*server, variant);
        auto r = receive(manager->requestOfApi("/api/sample", {}, "GET"));
        EXPECT_TRUE(finish(r));
        return r;
    }

    // Counts container levels: a scalar is 0 and a container is one more than its deepest child.
    // Example: [[1]] gives 1 for the inner list and 2 for the outer. Both items and members are
    // walked, so lists inside dictionaries count as well.
    static int depth(const Value& v)
    {
        int deepest = 0;
        for (auto& e : v.items())
            deepest = std::max(deepest, depth(e));
        for (auto& [k, m] : v.members())
            deepest = std::max(deepest, depth(m));
        // The container test comes after the loops, so a scalar always reports 0 whatever it
        // holds.
        return v.isArray() || v.isDictionary() ? deepest + 1 : 0;
    }
};

}

// Every damaged reply but the refused one still says "code" 200, so that the damage reaches the
// screen that asked; the refused one is a failure.
TEST_F(HostileRepliesTest, EachRowDamagesTheReplyAndKeepsTheCode)
{
    for (auto& damage : hostile::damages()) {
        // Good is the only sample handed in; a damage with no variants would test nothing, hence
        // the assertion below.
        auto variants = damage.variants({ Good });
        ASSERT_FALSE(variants.empty()) << damage.name;
        for (auto& variant : variants) {
            SCOPED_TRACE(damage.name + ": " + variant.what);
            auto r = fetch(variant);
            // The support code decides whether the damaged text still parses; an unreadable reply
            // must end in an error, and nothing more is checked for it.
            if (hostile::unreadable(variant.damage(Good))) {
                EXPECT_TRUE(r->error);
                continue;
            }
            // Exactly one value is delivered: the reply's "data" object.
            ASSERT_EQ(r->values.size(), 1u);
            const Value& data = r->values[0];
            EXPECT_EQ(data["code"], Value(200));
            // Comparing with the undamaged data proves that the variant changed something the
            // caller sees; a variant whose parsed result equals the original would fail here.
            EXPECT_FALSE(data == json(Good)["data"]) << "something changed";
        }
    }
}

TEST_F(HostileRepliesTest, VariantsDoWhatTheySay)
{
    // Finds a variant by the damage's name and its description; if none matches, a failure is
    // recorded and a default Variant is returned so the remaining checks still run.
    auto first = [](const char* damage, const char* what) {
        for (auto& v : hostile::damageNamed(damage).variants({ Good }))
            if (v.what == what)
                return v;
        ADD_FAILURE() << "no variant " << what;
        return hostile::Variant {};
    };
    // Returns the single delivered value, or a null Value when nothing arrived, so the lookups
    // below never index an empty vector.
    auto data = [&](const char* damage, const char* what) {
        auto r = fetch(first(damage, what));
        return r->values.empty() ? Value() : r->values[0];
    };

    // Every JSON number becomes 1e300, while strings that held numbers, such as "price", and other
    // text are left as they were.
    auto huge = data("HugeNumbers", "1e300");
    EXPECT_EQ(huge["total"], Value(1e300));
    EXPECT_EQ(huge["list"][1]["id"], Value(1e300));
    EXPECT_EQ(huge["price"], Value("1e300")) << "number text stays text";
    EXPECT_EQ(huge["title"], Value("店")) << "other text stays";
    // The title becomes number text beyond double range; its doubleValue must come out infinite.
    EXPECT_TRUE(std::isinf(data("InfinityAsText", "1e999")["title"].doubleValue()));

    auto negative = data("NegativeNumbers", "-2^63");
    // -2^63 is -9223372036854775808; it must arrive exact as an integer, not rounded through a
    // double.
    EXPECT_EQ(negative["total"].integerValue(), std::numeric_limits<std::int64_t>::min());

    auto megabyte = data("MegabyteStrings", "a megabyte each");
    // 1u << 20 is 1048576 characters.
    EXPECT_EQ(megabyte["store"]["title"].stringValue().size(), 1u << 20);
    // A run of 2^20 nines fits no integer type, so "total" must stay a string of exactly that
    // length.
    EXPECT_EQ(megabyte["total"].stringValue(), std::string(1 << 20, '9'));

    auto deep = data("DeepNesting", "scalars 400 lists deep");
    // The name is replaced by a scalar wrapped in 400 lists; depth returns 400 only if no level
    // was lost or flattened.
    EXPECT_EQ(depth(deep["list"][0]["name"]), 400);

    auto noName = data("MissingMembers", "without name");
    EXPECT_FALSE(noName["list"][0].contains("name"));
    EXPECT_TRUE(noName["list"][0].contains("id"));
    // Emptying every dictionary keeps the list's two entries, each now with no members, and leaves
    // "store" empty too.
    auto emptied = data("MissingMembers", "every dictionary empty");
    EXPECT_EQ(emptied["list"].count(), 2u);
    EXPECT_EQ(emptied["list"][0].count(), 0u);
    EXPECT_EQ(emptied["store"].count(), 0u);

    auto listAsText = data("WrongTypes", "list as text");
    // The list becomes the text "[]", which must stay text and not be parsed again as JSON.
    EXPECT_EQ(listAsText["list"], Value("[]"));
    auto itemsAsLists = data("WrongTypes", "list.* as the other container");
    // Each list item becomes the other kind of container, here a list around the original
    // dictionary, so [0][0] reaches the first item's name.
    EXPECT_TRUE(itemsAsLists["list"][0].isArray());
    EXPECT_EQ(itemsAsLists["list"][0][0]["name"], Value("甲"));
}
