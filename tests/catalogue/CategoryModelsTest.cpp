/*
 * Tests the two category view models against the loopback server. The flat list model's fetch
 * command is checked for how it parses categories and copies each category's id onto its brands.
 * The tree model is checked for how it turns parent and child categories into sections, and for
 * its fetch command and signals. The `describe` helpers flatten a tree into one string per
 * section, so a whole tree compares in one `EXPECT_EQ`. Each test swaps the server route between
 * fetches to see what a failure or an empty reply leaves in the model.
 */
#include "catalogue/QVCategoryListViewModel.h"
#include "catalogue/QVCategoryV2ListViewModel.h"

#include "tests/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class CategoryModelsTest : public CatalogueFixture {
protected:
    template<class Command>
    std::shared_ptr<Received> run(const std::shared_ptr<Command>& command)
    {
        // Executes with an empty input and collects the events. A failed fetch must also finish
        // here, because the tests that expect an error go through this helper too, so callers read
        // `r->error` for the outcome.
        auto r = receive(command->execute({}));
        EXPECT_TRUE(finish(r));
        return r;
    }

    // "title[categoryId](brand@id, ...)" for a node.
    static std::string describe(const QVCategoryV2Object& node)
    {
        // A missing title prints as "-", and "*" follows the id when the node is selected. For
        // example, a selected node 11 with two brands reads "碳酸[11]*(百事@11,雪碧@11)".
        std::string text = node.title().value_or("-") + "[" + node.categoryId().stringValue() + "]"
            + (node.isSelected() ? "*" : "") + "(";
        for (std::size_t i = 0; i < node.brands().size(); ++i) {
            auto& b = node.brands()[i];
            text += (i ? "," : "") + b->brandName().value_or("-") + "@" + b->categoryId().stringValue();
        }
        return text + ")";
    }
    static std::vector<std::string> describe(const QVCategoryV2ListViewModel::Sections& sections)
    {
        std::vector<std::string> lines;
        for (auto& s : sections) {
            // "open " and "marked " come before the parent node, and its children follow in braces
            // separated by spaces. A parent with no children reads like "日化[4]() {}".
            std::string line = std::string(s->isExpan() ? "open " : "") + (s->isSelected() ? "marked " : "") + describe(*s->categoryObj());
            line += " {";
            for (std::size_t i = 0; i < s->items().size(); ++i)
                line += (i ? " " : "") + describe(*s->items()[i]);
            lines.push_back(line + "}");
        }
        return lines;
    }
};

TEST_F(CategoryModelsTest, TheFirstDesignGivesEveryBrandItsCategorysId)
{
    // Four entries, three of them objects. Brands carry no categoryId of their own, so any id they
    // end up with must come from their category.
    server->route("GET", "/api/area/category", Reply::json(R"({"data":{"code":200,"categories":[
        {"categoryId":11,"seq":2,"title":"饮料","brands":[{"brandName":"可口","picture":"https://img.example/k.png","brandSeq":1},
            {"brandName":"百事","brandSeq":2},{"brandName":"雪碧"}]},
        "not an object",
        {"categoryId":12,"seq":1,"title":"零食","brands":[{"brandName":"乐事"},7,{"brandName":"旺旺"},{"brandName":"好丽友"}]},
        {"categoryId":13,"title":"空","brands":"none"}]}})"));
    auto list = QVCategoryListViewModel::create();
    ASSERT_NE(list->fetchCategoryCommand(), nullptr) << "made with the model";
    EXPECT_TRUE(list->categorys().empty());

    auto r = run(list->fetchCategoryCommand());
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    auto categories = list->categorys();
    // The string entry is skipped. Id 11 (seq 2) stays ahead of id 12 (seq 1), so the reply's
    // order is kept and not re-sorted by seq.
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0]->categoryId(), 11);
    EXPECT_EQ(categories[0]->seq(), 2);
    EXPECT_EQ(categories[0]->title(), "饮料");
    ASSERT_EQ(categories[0]->brands().size(), 3u);
    EXPECT_EQ(categories[0]->brands()[0]->picture(), "https://img.example/k.png");
    EXPECT_EQ(categories[0]->brands()[1]->brandSeq(), 2);
    // Category 12 lists four brands, but the number 7 is skipped. A brands value that is not an
    // array, as in category 13, gives no brands.
    ASSERT_EQ(categories[1]->brands().size(), 3u);
    EXPECT_EQ(categories[1]->brands()[1]->brandName(), "旺旺");
    EXPECT_TRUE(categories[2]->brands().empty());
    for (auto& category : categories) {
        for (auto& brand : category->brands()) {
            EXPECT_TRUE(brand->categoryId().isNumber());
            EXPECT_EQ(brand->categoryId(), Value(category->categoryId()));
        }
    }

    // The HTTP reply succeeds, but code 500 inside "data" counts as an error.
    server->route("GET", "/api/area/category", Reply::json(R"({"data":{"code":500,"desc":"忙"}})"));
    auto failed = run(list->fetchCategoryCommand());
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(list->categorys(), categories) << "a failure keeps the list";

    // Code 200 with no "categories" key replaces the list with an empty one rather than keeping
    // the old one.
    server->route("GET", "/api/area/category", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_FALSE(run(list->fetchCategoryCommand())->error);
    EXPECT_TRUE(list->categorys().empty()) << "no \"categories\" counts as none";
}

TEST_F(CategoryModelsTest, TheSecondDesignBuildsTheTree)
{
    struct Case {
        const char* what;
        const char* data;
        std::vector<std::string> tree;
    };
    // Across the cases, only the first parent is expanded and marked, and every parent's first
    // child is selected. Non-object parents, children and brands are skipped, and a brands or
    // parentCategories value that is not an array counts as empty.
    const Case cases[] = {
        { "first parent with children",
            R"({"parentCategories":[
                {"categoryId":1,"title":"饮料","brands":[{"brandName":"可口"}],"childCategories":[
                    {"categoryId":11,"title":"碳酸","brands":[{"brandName":"百事"},{"brandName":"雪碧"}]},
                    {"categoryId":12,"title":"果汁"}]},
                {"categoryId":2,"title":"零食","childCategories":[{"categoryId":21,"title":"薯片","brands":[{"brandName":"乐事"}]},
                    {"categoryId":22,"title":"饼干"}]}]})",
            { "open marked 饮料[1](可口@1) {碳酸[11]*(百事@11,雪碧@11) 果汁[12]()}",
                "零食[2]() {薯片[21]*(乐事@21) 饼干[22]()}" } },
        { "first parent without children",
            R"({"parentCategories":[{"categoryId":3,"title":"粮油","brands":[{"brandName":"金龙鱼"},"x"]},
                {"categoryId":4,"title":"日化","childCategories":[]}]})",
            { "open marked 粮油[3](金龙鱼@3) {}", "日化[4]() {}" } },
        { "missing and wrong arrays, non-objects skipped",
            R"({"parentCategories":[5,{"categoryId":6,"title":"酒水","brands":{"brandName":"茅台"},"childCategories":[null,
                {"categoryId":61,"title":"白酒"}]}]})",
            { "open marked 酒水[6]() {白酒[61]*()}" } },
        { "no parents", R"({"parentCategories":"none"})", {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sections = QVCategoryV2ListViewModel::treeFromReply(json(c.data));
        EXPECT_EQ(describe(sections), c.tree);
        for (auto& s : sections)
            EXPECT_EQ(s->sectionTitle(), s->categoryObj()->title().value_or(""));
    }
}

TEST_F(CategoryModelsTest, TheTreeIsFetchedAndAFailureKeepsIt)
{
    server->route("GET", "/api/v2/category", Reply::json(R"({"data":{"code":200,"parentCategories":[
        {"categoryId":1,"title":"饮料","childCategories":[{"categoryId":11,"title":"碳酸"}]}]}})"));
    auto list = QVCategoryV2ListViewModel::create();
    std::vector<std::size_t> heard;
    // `heard` ends as {0, 1}. The signal sends the current (empty) tree on subscribe, then once
    // per successful fetch. The failed fetch later sends nothing.
    auto observation = list->categorysSignal().subscribeNext([&](const QVCategoryV2ListViewModel::Sections& s) { heard.push_back(s.size()); });
    auto command = list->fetchCategoryCMD();
    EXPECT_EQ(list->fetchCategoryCMD(), command) << "made once";

    std::vector<std::size_t> whenDelivered;
    // `doNext` runs as the reply value passes through, so the size it records shows whether the
    // tree was already stored by then.
    auto r = receive(command->execute({}).doNext([&](const Value&) { whenDelivered.push_back(list->categorys().size()); }));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    EXPECT_EQ(whenDelivered, std::vector<std::size_t> { 1 }) << "stored before the reply is delivered";
    auto tree = list->categorys();

    // A code other than 200 inside "data" is an error here too, and the stored tree is left as it
    // was.
    server->route("GET", "/api/v2/category", Reply::json(R"({"data":{"code":401001,"desc":"拒绝"}})"));
    auto failed = receive(command->execute({}));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(list->categorys(), tree);
    EXPECT_EQ(heard, (std::vector<std::size_t> { 0, 1 }));
    observation->dispose();

    // The section title reads the node's title; setting it stores a value that is not read.
    auto section = tree[0];
    section->setSectionTitle("别的");
    EXPECT_EQ(section->sectionTitle(), "饮料");
    std::vector<bool> marks;
    auto markObservation = section->items()[0]->isSelectedSignal().subscribeNext([&](bool v) { marks.push_back(v); });
    section->items()[0]->setIsSelected(false);
    // The selection signal sends the current value (true, since this is the first child) on
    // subscribe, then the new one.
    EXPECT_EQ(marks, (std::vector<bool> { true, false }));
    markObservation->dispose();
}

}
