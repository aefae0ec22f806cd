#pragma once

#include "catalogue/CatalogueScenes.h"
#include "catalogue/QVCategoryCollectionCell.h"
#include "catalogue/QVCategoryController.h"
#include "catalogue/QVCategoryV2Controller.h"
#include "core/QVBaseViewController.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "ui/QVMainRouter.h"

#include <memory>
#include <string>
#include <vector>

// Stands in for the search screen in these tests: it only keeps the model it was given.
class CategoryTestSearchScreen : public QVBaseViewController {
public:
    static std::shared_ptr<CategoryTestSearchScreen> create()
    {
        // The constructor is protected, so `std::make_shared` cannot reach it and `new` is used
        // inside the class.
        return std::shared_ptr<CategoryTestSearchScreen>(new CategoryTestSearchScreen);
    }
    // Null when the screen was given no view model or one that is not a `QVSearchViewModel`.
    std::shared_ptr<QVSearchViewModel> searchModel() const { return std::dynamic_pointer_cast<QVSearchViewModel>(viewModel()); }

protected:
    CategoryTestSearchScreen() = default;
};

// The category pages in a navigation controller in a window, against the loopback store.
class CategoryPagesFixture : public CatalogueFixture {
protected:
    static constexpr const char* TreePath = "/api/v2/category";
    static constexpr const char* ListPath = "/api/area/category";

    void SetUp() override
    {
        // The base fixture comes first, then the shared singletons are reset so no state from an
        // earlier test carries over.
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        kit::WebImage::sharedManager().resetForTesting();
        registerCatalogueScenes();
        ui::Storyboard::registerScene("Search", "QVSearchController", [] { return CategoryTestSearchScreen::create(); });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // The first reachability report ("kNetworkReachable") goes out before any page opens.
        dispatch::RunLoop::main().runUntilIdle();
    }

    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        // The pages leave the window before the fixture drops its own references to the navigation
        // controller and window.
        if (window)
            window->setRootViewController(nullptr);
        navigation.reset();
        window.reset();
        for (auto name : { "Category", "Search", "Product", "PromoteSales" })
            ui::Storyboard::removeStoryboard(name);
        ui::Nib::removeNib("QVCategoryV2HeaderCell");
        kit::WebImage::sharedManager().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // The tab's navigation controller ("CategoryV2Navigation") shown in the window. Without
    // `wait`, only the load's reply is taken in (no time passes for animations and banners).
    std::shared_ptr<QVCategoryV2Controller> openTree(bool wait = true)
    {
        // `EXPECT_TRUE` rather than `ASSERT_TRUE`, because gtest's `ASSERT_*` only works in
        // functions returning void. On failure the caller gets nullptr and its own assertion stops
        // the test.
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(QVMainRouter::initVCWithIdentifier("CategoryV2Navigation", "Category"));
        EXPECT_TRUE(navigation);
        if (!navigation)
            return nullptr;
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        if (wait)
            settle();
        else
            drain();
        // Null if the navigation controller's top page is not the tree page.
        return std::dynamic_pointer_cast<QVCategoryV2Controller>(navigation->topViewController());
    }

    // The first design, from its scene, as the root of a navigation controller in the window.
    std::shared_ptr<QVCategoryController> openList()
    {
        auto page = std::dynamic_pointer_cast<QVCategoryController>(QVMainRouter::initVCWithIdentifier("QVCategoryController", "Category"));
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        // This scene is the page itself, so it gets a navigation controller of its own, held by
        // the fixture.
        navigation = ui::NavigationController::create(page);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
        return page;
    }

    // Lets loads end and animations finish.
    void settle()
    {
        // Three rounds of draining plus one simulated second each, so work started in one round is
        // picked up in the next. An example is a reply that starts an animation. A final drain and
        // layout follow.
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(1);
        }
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<CategoryTestSearchScreen> pushedSearch() const
    {
        return std::dynamic_pointer_cast<CategoryTestSearchScreen>(navigation ? navigation->topViewController() : nullptr);
    }

    // "title" brands as JSON: "<title>-1" ... "<title>-n".
    static std::string brands(const std::string& title, int count)
    {
        std::string list;
        // `brands("饮料", 2)` gives
        // [{"brandName":"饮料-1","picture":"","brandSeq":1},{"brandName":"饮料-2","picture":"","brandSeq":2}],
        // and a count of 0 gives "[]". Titles go in unescaped, so they must not contain quotes.
        for (int i = 1; i <= count; ++i)
            list += std::string(i > 1 ? "," : "") + R"({"brandName":")" + title + "-" + std::to_string(i) + R"(","picture":"","brandSeq":)"
                + std::to_string(i) + "}";
        return "[" + list + "]";
    }

    struct Child {
        int id;
        std::string title;
        int brandCount;
    };
    struct Parent {
        int id;
        std::string title;
        int brandCount;
        std::vector<Child> children;
    };

    static LoopbackServer::Reply treeReply(const std::vector<Parent>& parents)
    {
        std::string list;
        for (auto& p : parents) {
            std::string children;
            // A comma goes only between entries. A parent with no children still gets
            // "childCategories":[].
            for (auto& c : p.children)
                children += std::string(children.empty() ? "" : ",") + R"({"categoryId":)" + std::to_string(c.id) + R"(,"title":")" + c.title
                    + R"(","brands":)" + brands(c.title, c.brandCount) + "}";
            list += std::string(list.empty() ? "" : ",") + R"({"categoryId":)" + std::to_string(p.id) + R"(,"title":")" + p.title
                + R"(","brands":)" + brands(p.title, p.brandCount) + R"(,"childCategories":[)" + children + "]}";
        }
        // Code 200 inside "data" is what the models read as success.
        return LoopbackServer::Reply::json(R"({"data":{"code":200,"parentCategories":[)" + list + "]}}");
    }

    struct Category {
        int id;
        std::string title;
        int brandCount;
    };
    static LoopbackServer::Reply listReply(const std::vector<Category>& categories)
    {
        std::string list;
        for (auto& c : categories)
            list += std::string(list.empty() ? "" : ",") + R"({"categoryId":)" + std::to_string(c.id) + R"(,"seq":1,"title":")" + c.title
                + R"(","brands":)" + brands(c.title, c.brandCount) + "}";
        return LoopbackServer::Reply::json(R"({"data":{"code":200,"categories":[)" + list + "]}}");
    }

    // An HTTP 500 whose body has no "data" object at all.
    static LoopbackServer::Reply failure() { return LoopbackServer::Reply::json(R"({"message":"down"})", 500); }

    // The names on the grid's tiles, in order ("" for an empty grid).
    static std::string gridNames(QVCategoryPageController& page)
    {
        std::string text;
        auto grid = page.collectionView();
        // Laid out first so the visible tiles exist. Only section 0 is read, and a tile of another
        // cell type shows as "?".
        grid->layoutIfNeeded();
        for (std::ptrdiff_t i = 0; i < grid->numberOfItemsInSection(0); ++i) {
            auto tile = std::dynamic_pointer_cast<QVCategoryCollectionCell>(grid->cellForItemAtIndexPath({ 0, i }));
            text += std::string(i ? "," : "") + (tile ? tile->titleLab()->text() : std::string("?"));
        }
        return text;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};
