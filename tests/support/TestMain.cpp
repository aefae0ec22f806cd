#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

// GStreamer reads only the plugins of the camera's pipeline (capsfilter; appsrc and appsink;
// videoconvert; v4l2src), from a folder of the program's own with its own registry, whatever
// else the machine has installed: a larger plugin set changes what the tests run against, and
// one as large as a desktop's (gstreamer1.0-plugins-bad) registers more than GLib's first table
// of 2048 quarks holds, a table GLib then abandons for good and the leak checker reports.
void pinGStreamerPlugins(const std::filesystem::path& folder)
{
    const std::filesystem::path system = CRATEMILL_GSTREAMER_PLUGINS_DIR;
    const std::filesystem::path plugins = folder / "gstreamer-plugins";
    std::filesystem::create_directories(plugins);
    for (const char* name : { "libgstcoreelements.so", "libgstapp.so", "libgstvideoconvertscale.so", "libgstvideo4linux2.so" }) {
        std::error_code ec;
        std::filesystem::create_symlink(system / name, plugins / name, ec);
    }
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", plugins.c_str(), 1);
    setenv("GST_PLUGIN_PATH_1_0", "", 1);
    unsetenv("GST_PLUGIN_PATH");
    setenv("GST_REGISTRY_1_0", (folder / "gstreamer-registry.bin").c_str(), 1);
}

}

// Every test program runs with a data directory of its own (removed afterwards) and in the
// time zone of the phones the application was made for, so that dates format the same on
// every machine.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "cratemill-test-XXXXXX").string();
    char* dir = mkdtemp(pattern.data());
    if (!dir)
        return 2;
    setenv("CRATEMILL_HOME", dir, 1);
    std::string gstPattern = (std::filesystem::temp_directory_path() / "cratemill-test-gstreamer-XXXXXX").string();
    char* gstDir = mkdtemp(gstPattern.data());
    if (!gstDir)
        return 2;
    pinGStreamerPlugins(gstDir);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();

    int result = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::remove_all(gstDir, ec);
    return result;
}
