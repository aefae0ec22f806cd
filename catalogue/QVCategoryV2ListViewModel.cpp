/*
 * Builds the second category page's tree from the category reply and offers the fetch as a
 * command. treeFromReply walks "parentCategories" and makes each dictionary a section whose own
 * node and child rows come from node(). fetchCategoryCMD wraps the service call and stores each
 * reply's tree in categorys through a weak reference, so a reply arriving after the view model is
 * gone stores nothing.
 */
#include "catalogue/QVCategoryV2ListViewModel.h"

#include "net/QVCategoryService.h"

CM_DEFINE_CLASS(QVCategoryV2ListViewModel)

namespace {

// Copies the id as given. The title is set only for a string or a number (turned into text by
// stringValue), otherwise it stays unset. Brand elements that are not dictionaries are skipped,
// and each kept brand gets this node's id.
std::shared_ptr<QVCategoryV2Object> node(const fnd::Value& category)
{
    auto object = QVCategoryV2Object::create();
    object->setCategoryId(category["categoryId"]);
    const fnd::Value& title = category["title"];
    if (title.isString() || title.isNumber())
        object->setTitle(title.stringValue());
    QVCategoryV2Object::Brands brands;
    for (auto& element : category["brands"].items()) {
        if (!element.isDictionary())
            continue;
        auto brand = QVBaseViewModel::initWithInfo<QVBrandViewModel>(element);
        brand->setCategoryId(object->categoryId());
        brands.push_back(std::move(brand));
    }
    object->setBrands(std::move(brands));
    return object;
}

}

QVCategoryV2ListViewModel::Sections QVCategoryV2ListViewModel::treeFromReply(const fnd::Value& data)
{
    Sections sections;
    for (auto& parent : data["parentCategories"].items()) {
        if (!parent.isDictionary())
            continue;
        auto section = QVCategoryV2ViewModel::create();
        section->setCategoryObj(node(parent));
        // Only the first kept parent starts open and selected; a skipped non-dictionary parent
        // does not count, so with [5, {…}] the dictionary is the marked one.
        if (sections.empty()) {
            section->setIsSelected(true);
            section->setIsExpan(true);
        }
        for (auto& child : parent["childCategories"].items()) {
            if (!child.isDictionary())
                continue;
            auto object = node(child);
            // items() is empty only before the first addSubCategory, so only the first kept child
            // is marked.
            if (section->items().empty())
                object->setIsSelected(true);
            section->addSubCategory(std::move(object));
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::shared_ptr<QVCategoryV2ListViewModel::FetchCommand> QVCategoryV2ListViewModel::fetchCategoryCMD()
{
    // Cached, so every caller shares one command and its one-at-a-time execution.
    if (m_fetchCategoryCMD)
        return m_fetchCategoryCMD;
    // Weak, because the view model owns the command and a strong capture would keep both alive.
    std::weak_ptr<QVCategoryV2ListViewModel> weak = std::static_pointer_cast<QVCategoryV2ListViewModel>(shared_from_this());
    m_fetchCategoryCMD = FetchCommand::create([weak](const fnd::Value&) {
        return QVCategoryService::categoryV2().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->setCategorys(treeFromReply(data));
        });
    });
    return m_fetchCategoryCMD;
}
