/*
 * Checks three ways of escaping and one of decoding. Whole-URL escaping keeps URL delimiters and
 * valid existing escapes, and must give the same text when applied twice. Component escaping
 * leaves only letters, digits and "-._~" unescaped, and must round-trip through
 * removingPercentEncoding. queryString turns a dictionary value into sorted key=value pairs, with
 * bracketed keys for nested arrays and dictionaries.
 */
#include "platform/foundation/URLEncoding.h"

#include <gtest/gtest.h>

using fnd::URLEncoding;
using fnd::Value;

TEST(URLEncoding, WholeURLs)
{
    struct Case {
        const char* url;
        const char* escaped;
    };
    // Each expected column is also escaped again in the loop below, so every row's second column
    // must escape to itself.
    const Case cases[] = {
        { "https://a.example/p/q?x=1&y=2#top", "https://a.example/p/q?x=1&y=2#top" },
        { "http://h/搜索?q=手机 壳", "http://h/%E6%90%9C%E7%B4%A2?q=%E6%89%8B%E6%9C%BA%20%E5%A3%B3" },
        { "http://h/a\"b<c>d{e}f|g\\h^i`j", "http://h/a%22b%3Cc%3Ed%7Be%7Df%7Cg%5Ch%5Ei%60j" },
        { "http://u:p@h/[x]!$'()*+,;=~-._", "http://u:p@h/[x]!$'()*+,;=~-._" },
        // Existing escapes stay; a stray "%" is escaped.
        { "http://h/?q=%E4%B8%AD&r=100%", "http://h/?q=%E4%B8%AD&r=100%25" },
        { "%zz%4", "%25zz%254" },
        { "a\tb\n", "a%09b%0A" },
        { "", "" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(URLEncoding::escapingURLString(c.url), c.escaped) << c.url;
        // Escaping twice changes nothing more.
        EXPECT_EQ(URLEncoding::escapingURLString(c.escaped), c.escaped) << c.url;
    }
}

TEST(URLEncoding, ComponentsAndDecoding)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Every row is checked in both directions, so only texts that decode back exactly from their
    // escaped form belong in this table.
    const Case cases[] = {
        { "abcXYZ019-._~", "abcXYZ019-._~" },
        { "a/b?c#d&e=f", "a%2Fb%3Fc%23d%26e%3Df" },
        { "1+1 = 2%", "1%2B1%20%3D%202%25" },
        { "中文", "%E4%B8%AD%E6%96%87" },
        { "😀", "%F0%9F%98%80" },
        { ":@!$'()*,;[]", "%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D" },
        { "", "" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(URLEncoding::escapingComponent(c.text), c.escaped) << c.text;
        EXPECT_EQ(URLEncoding::removingPercentEncoding(c.escaped), c.text) << c.escaped;
    }

    // A "+" is kept as a plus rather than read as a space, and escapes decode in either letter
    // case, so both "%2b" and "%2B" give "+".
    EXPECT_EQ(URLEncoding::removingPercentEncoding("a+b%2b%2B"), "a+b++");
    EXPECT_EQ(URLEncoding::removingPercentEncoding("%e4%b8%ad"), "中");
    // Each of these decodes to a result that tests false: an escape cut short, a non-hex digit, or
    // bytes that do not form valid UTF-8 text.
    for (const char* bad : { "%", "%4", "%G0", "abc%2", "%FF", "%E4%B8", "%C0%80" })
        EXPECT_FALSE(URLEncoding::removingPercentEncoding(bad)) << bad;
}

TEST(URLEncoding, QueryStrings)
{
    auto parameters = Value::dictionary({
        { "token", "a/b+c=" },
        { "page", 2 },
        { "name", "手机" },
        { "ids", Value::array({ 3, 1 }) },
        { "filter", Value::dictionary({ { "min", 0.5 }, { "brand", "A&B" } }) },
        { "empty", "" },
        { "flag", true },
    });
    // Keys come out in sorted order. An array repeats its key with "[]", a nested dictionary
    // appends "[key]", and the brackets are themselves escaped. true becomes 1, and an empty
    // string still gives "empty=".
    EXPECT_EQ(URLEncoding::queryString(parameters),
        "empty="
        "&filter%5Bbrand%5D=A%26B&filter%5Bmin%5D=0.5"
        "&flag=1"
        "&ids%5B%5D=3&ids%5B%5D=1"
        "&name=%E6%89%8B%E6%9C%BA"
        "&page=2"
        "&token=a%2Fb%2Bc%3D");

    // Arrays of dictionaries nest; an absent element leaves the bare key; keys are escaped.
    auto nested = Value::dictionary({
        { "items", Value::array({ Value::dictionary({ { "id", 7 } }), Value() }) },
        { "a b", "c" },
    });
    // An absent element inside an array yields its key path with no "=" at all.
    EXPECT_EQ(URLEncoding::queryString(nested), "a%20b=c&items%5B%5D%5Bid%5D=7&items%5B%5D");

    // A dictionary with no members, a value that is not a dictionary, and an empty array each
    // produce no pairs, so the result is empty.
    EXPECT_EQ(URLEncoding::queryString(Value::dictionary()), "");
    EXPECT_EQ(URLEncoding::queryString(Value("a=b")), "");
    EXPECT_EQ(URLEncoding::queryString(Value::dictionary({ { "list", Value::array() } })), "");
}
