#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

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
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();

    int result = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
