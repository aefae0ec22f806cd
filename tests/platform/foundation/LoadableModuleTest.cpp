/*
 * Checks how LoadableModule finds, opens and remembers shared-library modules. The fixture points
 * the module folder at a directory of test modules before each test and clears that override
 * afterwards, so every test starts from the same folder. open returns either an object pointer or
 * a failure text, and both outcomes are remembered per module. A second open therefore gives back
 * the same object or the same message, without running the entry or the loader again.
 */
#include "platform/foundation/LoadableModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using fnd::LoadableModule;

namespace {

const std::filesystem::path TestModules = std::filesystem::path(CRATEMILL_TEST_PROGRAMS_DIR) / "modules";

class LoadableModuleTest : public ::testing::Test {
protected:
    void SetUp() override { LoadableModule::setFolderForTesting(TestModules); }
    void TearDown() override { LoadableModule::setFolderForTesting(std::nullopt); }
};

}

TEST_F(LoadableModuleTest, ModulesLoadFromTheEnginesFolderNextToTheProgram)
{
    // Clears the fixture's override, so folder() falls back to its default: the engines folder
    // beside the running executable, as /proc/self/exe reports it.
    LoadableModule::setFolderForTesting(std::nullopt);
    auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(LoadableModule::folder(), program.parent_path() / "engines");
}

TEST_F(LoadableModuleTest, AModuleIsOpenedOnceAndItsEntryRunsOnce)
{
    auto first = LoadableModule::open("sample_engine", "sample_engine_entry");
    ASSERT_NE(first.object, nullptr) << first.failure;
    EXPECT_EQ(first.failure, "");
    // Keeps the int behind the returned pointer so the second open can be checked not to have
    // changed it.
    int entryCalls = *static_cast<int*>(first.object);
    auto second = LoadableModule::open("sample_engine", "sample_engine_entry");
    EXPECT_EQ(second.object, first.object);
    EXPECT_EQ(*static_cast<int*>(first.object), entryCalls) << "the entry ran once";
}

TEST_F(LoadableModuleTest, AModuleThatCannotBeLoadedGivesTheLoadersReasonEveryTime)
{
    struct Case {
        const char* name;
        const char* entry;
        const char* reason;
    };
    for (const auto& c : { Case { "no_such_engine", "no_such_engine_entry", "no_such_engine.so: cannot open shared object file" },
             Case { "broken_engine", "broken_engine_entry", "undefined symbol: cratemill_function_no_library_has" },
             Case { "sample_engine", "not_its_entry", "undefined symbol: not_its_entry" } }) {
        // Resets the folder on each pass so every case looks in the test modules folder.
        LoadableModule::setFolderForTesting(TestModules);
        auto outcome = LoadableModule::open(c.name, c.entry);
        EXPECT_EQ(outcome.object, nullptr) << c.name;
        EXPECT_NE(outcome.failure.find(c.reason), std::string::npos) << outcome.failure;
        auto again = LoadableModule::open(c.name, c.entry);
        EXPECT_EQ(again.object, nullptr);
        EXPECT_EQ(again.failure, outcome.failure) << "not tried again";
    }
}
