/*
 * Checks that a script screen falls back to an in-view error page when the script runtime's
 * loadable module cannot be found, and that it recovers on reload once the module can be found.
 * The fixture writes a small bundle to a per-process temporary folder and points module lookup at
 * an empty subfolder. The test first sees Bridge::create fail with the module's file name in its
 * reason, then builds a RootView and checks its error labels, reload button and rendered image. It
 * then clears the lookup override and taps reload until the bundle's view with tag 2 exists.
 */
#include "platform/foundation/LoadableModule.h"
#include "platform/render/Renderer.h"
#include "platform/script/Bridge.h"
#include "platform/script/RootView.h"
#include "platform/script/UIManager.h"
#include "platform/ui/Label.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The bundle registers the runnable "Tree", which creates view tag 2 and makes it the only child
// of the root tag passed in params; the last check of the test waits for that tag.
const char* const Bundle = R"JS(
AppRegistry.registerRunnable("Tree", function (params) {
    NativeModules.UIManager.batch([["create", 2, "View", { flex: 1, backgroundColor: "#ffffff" }], ["children", params.rootTag, [2]]]);
});
)JS";

class RuntimeLoadingTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The process id keeps test processes running at the same time from sharing, or deleting,
        // one another's folder.
        folder = std::filesystem::temp_directory_path() / ("runtime-loading-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "no-engines");
        std::ofstream(folder / "main.jsbundle") << Bundle;
        // The runtime's module is looked for where there is none.
        fnd::LoadableModule::setFolderForTesting(folder / "no-engines");
    }
    void TearDown() override
    {
        // The root view is released before the lookup override is cleared and the folder it loads
        // from is removed.
        root.reset();
        fnd::LoadableModule::setFolderForTesting(std::nullopt);
        std::filesystem::remove_all(folder);
        VirtualClockFixture::TearDown();
    }

    std::string bundleURL() const { return "file://" + (folder / "main.jsbundle").string(); }

    std::filesystem::path folder;
    std::shared_ptr<script::RootView> root;
};

std::string labelText(const std::shared_ptr<ui::View>& view) { return view ? std::static_pointer_cast<ui::Label>(view)->text() : ""; }

}

TEST_F(RuntimeLoadingTest, WithoutTheRuntimeAScriptScreenShowsItsErrorViewAndReloadTriesAgain)
{
    std::string failure;
    EXPECT_FALSE(script::Bridge::create(bundleURL(), {}, &failure));
    EXPECT_NE(failure.find("cratemill_script_runtime.so"), std::string::npos) << failure;

    // Creation still returns a view when the runtime is missing: it shows its error page in place
    // of a bridge.
    root = script::RootView::create(bundleURL(), "Tree", {}, {}, { 0, 0, 375, 400 });
    ASSERT_TRUE(root->isShowingError());
    EXPECT_FALSE(root->bridge());
    ASSERT_TRUE(root->lastError());
    EXPECT_EQ(root->lastError()->message, script::RootView::RuntimeMissingMessage);
    EXPECT_EQ(root->lastError()->message, "无法加载脚本引擎");
    EXPECT_NE(root->lastError()->stack.find("cratemill_script_runtime.so"), std::string::npos) << "the loader's reason";
    root->layoutIfNeeded();
    EXPECT_EQ(labelText(root->viewWithTag(1)), "页面加载失败");
    EXPECT_EQ(labelText(root->viewWithTag(2)), "无法加载脚本引擎");
    ASSERT_TRUE(root->reloadButton());
    EXPECT_EQ(root->reloadButton()->currentTitle(), "重新加载");
    auto image = render::renderToImage(*root);
    ASSERT_TRUE(image);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
        image->writePNG(std::string(dir) + "/script-runtime-missing.png");

    // Once the runtime can be loaded, the screen's reload runs the bundle.
    fnd::LoadableModule::setFolderForTesting(std::nullopt);
    root->reloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // runUntil advances the virtual clock until the bundle has run on the new bridge and its view
    // with tag 2 is registered.
    ASSERT_TRUE(runUntil([&] { return !root->isShowingError() && root->bridge() && root->bridge()->uiManager()->viewForTag(2); }));
}
