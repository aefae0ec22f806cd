#include "platform/foundation/Bundle.h"

#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fnd;
using fnd::testing::ScopedDataFolder;
using fnd::testing::ScopedEnvironment;

TEST(BundleTest, ReadsTheShippedInformationDictionary)
{
    ScopedEnvironment resources("CRATEMILL_RESOURCES", std::nullopt);
    ScopedEnvironment api("CRATEMILL_API_BASE_URL", std::nullopt);
    auto& bundle = Bundle::mainBundle();
    // The program's own resources folder: the build links the source tree's in beside it.
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(bundle.resourcePath(), exe.parent_path().string() + "/resources");
    EXPECT_TRUE(std::filesystem::equivalent(bundle.resourcePath(), CRATEMILL_SOURCE_DIR "/resources"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("2.3.0"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), Value("230"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("QVSettingRev"), Value("1"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), Value("Cratemill"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("QVAPIBaseURL").stringValue().rfind("https://", 0), 0u);
    EXPECT_EQ(bundle.pathForResource("Info", "json"), std::optional<std::string>(bundle.resourcePath() + "/Info.json"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isNull());
}

TEST(BundleTest, TheInformationDictionaryIsTheFileAsItIs)
{
    ScopedEnvironment resources("CRATEMILL_RESOURCES", std::nullopt);
    auto& bundle = Bundle::mainBundle();
    auto shipped = bundle.objectForInfoDictionaryKey("QVAPIBaseURL");
    ASSERT_FALSE(shipped.isNull());
    ScopedEnvironment api("CRATEMILL_API_BASE_URL", "http://127.0.0.1:8080/");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("QVAPIBaseURL"), shipped) << "the application applies its own overrides";
    ScopedEnvironment empty("CRATEMILL_RESOURCES", "");
    EXPECT_EQ(bundle.resourcePath(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/resources")
        << "an empty variable counts as unset";
}

TEST(BundleTest, ResourcesFolderFromTheEnvironment)
{
    ScopedDataFolder scratch;
    const std::string root = scratch.path() + "/res";
    std::filesystem::create_directories(root + "/images");
    std::ofstream(root + "/Info.json") << R"({"CFBundleShortVersionString": "9.9", "QVAPIBaseURL": "https://a.example/"})";
    std::ofstream(root + "/Corvane.jsbundle") << "x";
    std::ofstream(root + "/images/logo.png") << "x";
    std::ofstream(scratch.path() + "/outside.json") << "{}";

    ScopedEnvironment resources("CRATEMILL_RESOURCES", root);
    ScopedEnvironment api("CRATEMILL_API_BASE_URL", std::nullopt);
    auto& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("9.9"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("QVAPIBaseURL"), Value("https://a.example/"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleVersion").isNull());

    struct Case {
        const char* name;
        const char* type;
        const char* directory;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        { "Corvane", "jsbundle", "", root + "/Corvane.jsbundle" },
        { "Corvane.jsbundle", "", "", root + "/Corvane.jsbundle" },
        { "Corvane", ".jsbundle", "", root + "/Corvane.jsbundle" },
        { "logo", "png", "images", root + "/images/logo.png" },
        { "Corvane", "json", "", std::nullopt },
        { "logo", "png", "", std::nullopt },
        { "../outside", "json", "", std::nullopt },
        { "outside", "json", "..", std::nullopt },
        { "", "json", "", std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.found) << c.name << "." << c.type << " in " << c.directory;

    std::ofstream(root + "/Info.json", std::ios::trunc) << "{ damaged";
    ScopedEnvironment elsewhere("CRATEMILL_RESOURCES", root + "/"); // another path: read again
    EXPECT_TRUE(bundle.infoDictionary().isDictionary());
    EXPECT_EQ(bundle.infoDictionary().count(), 0u);
}
