/*
 * Tests PropertyList, which turns XML property list text into a Value. dict becomes a dictionary
 * and array an array, while string, integer, real, true and false become scalars, with entities,
 * character references and CDATA sections decoded. parse gives a result that tests false for
 * anything not well formed. read does the same for a file that cannot be read.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using fnd::PropertyList;
using fnd::Value;

TEST(PropertyListTest, ReadsDictionariesArraysStringsAndScalars)
{
    // Besides the values, the input carries a DOCTYPE, a comment, spaces around the integer text,
    // an empty string element and an empty dict, all of which must be accepted.
    auto read = PropertyList::parse("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n<!-- a comment -->\n<dict>\n"
                                    "  <key>A</key>\n  <array>\n    <string>安道尔+376</string>\n    <string/>\n  </array>\n"
                                    "  <key>escaped &amp; &lt;key&gt;</key><string>&quot;x&apos; &#20013;&#x56FD;</string>\n"
                                    "  <key>n</key><integer> -42 </integer><key>r</key><real>2.5</real>\n"
                                    "  <key>t</key><true/><key>f</key><false/><key>empty</key><dict/>\n"
                                    "  <key>cdata</key><string><![CDATA[<b>&</b>]]></string>\n"
                                    "</dict>\n</plist>\n");
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)["A"], Value::array({ Value("安道尔+376"), Value("") }));
    EXPECT_EQ((*read)["escaped & <key>"], Value("\"x' 中国"));
    EXPECT_EQ((*read)["n"], Value(-42));
    EXPECT_EQ((*read)["r"], Value(2.5));
    EXPECT_EQ((*read)["t"], Value(true));
    EXPECT_EQ((*read)["f"], Value(false));
    EXPECT_TRUE((*read)["empty"].isDictionary());
    EXPECT_EQ((*read)["cdata"], Value("<b>&</b>"));
}

TEST(PropertyListTest, RefusesWhatIsNotAWellFormedList)
{
    // Refused: no input, no plist root, a key without a value, a value without a key, missing or
    // mismatched closing tags, an unknown entity, a zero character reference, and non-numeric
    // integer text. Also refused are the data element, trailing text, an unterminated comment and
    // a binary header.
    for (auto text : {
             "",
             "<dict></dict>",
             "<plist><dict><key>A</key></dict></plist>",
             "<plist><dict><string>no key</string></dict></plist>",
             "<plist><array><string>x</array></plist>",
             "<plist><array><string>x</string></array>",
             "<plist><string>&bogus;</string></plist>",
             "<plist><string>&#0;</string></plist>",
             "<plist><integer>12a</integer></plist>",
             "<plist><data>AAAA</data></plist>",
             "<plist><string>x</string></plist> trailing",
             "<plist><!-- unterminated <string>x</string></plist>",
             "bplist00",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PropertyList::parse(text));
    }
    // Nesting two levels beyond Value::MaxJsonDepth must be refused rather than parsed.
    std::string deep = "<plist>";
    for (int i = 0; i < Value::MaxJsonDepth + 2; ++i)
        deep += "<array>";
    for (int i = 0; i < Value::MaxJsonDepth + 2; ++i)
        deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(PropertyList::parse(deep)) << "nesting is bounded";
}

TEST(PropertyListTest, ReadsFilesAndGivesNothingForAMissingOne)
{
    fnd::testing::ScopedDataFolder folder;
    auto path = (std::filesystem::path(folder.path()) / "list.plist").string();
    // The file is read before anything is written to it, so read must give nothing.
    EXPECT_FALSE(PropertyList::read(path));
    std::ofstream(path) << "<plist version=\"1.0\"><array><string>a</string></array></plist>";
    auto read = PropertyList::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Value::array({ Value("a") }));
}
