/*
 * Implements the category list model. create builds the object and then sets up the fetch command,
 * which needs shared_from_this and so is not set up in the constructor. Each execution subscribes
 * to the category service's signal. loaded parses every delivered value into category models,
 * skipping non-dictionary entries, and stores them with setCategorys.
 */
#include "catalogue/QVCategoryListViewModel.h"

#include "net/QVCategoryService.h"

CM_DEFINE_CLASS(QVCategoryListViewModel)

std::shared_ptr<QVCategoryListViewModel> QVCategoryListViewModel::create()
{
    auto model = std::shared_ptr<QVCategoryListViewModel>(new QVCategoryListViewModel);
    model->setupViewModel();
    return model;
}

void QVCategoryListViewModel::setupViewModel()
{
    // A weak reference, so the command owned by this model does not keep the model alive through
    // its closure.
    std::weak_ptr<QVCategoryListViewModel> weak = std::static_pointer_cast<QVCategoryListViewModel>(shared_from_this());
    m_fetchCategoryCommand = FetchCommand::create([weak](const fnd::Value&) {
        return QVCategoryService::categorySignal().doNext([weak](const fnd::Value& data) {
            if (auto self = weak.lock())
                self->loaded(data);
        });
    });
}

void QVCategoryListViewModel::loaded(const fnd::Value& data)
{
    Categories categories;
    for (auto& element : data["categories"].items()) {
        if (!element.isDictionary())
            continue;
        auto category = QVBaseViewModel::initWithInfo<QVCategoryViewModel>(element);
        // categoryId() is wrapped in fnd::Value to fit the brand's property type.
        for (auto& brand : category->brands())
            brand->setCategoryId(fnd::Value(category->categoryId()));
        categories.push_back(std::move(category));
    }
    // The list is assigned once per reply, so subscribers see one new list rather than one per
    // category.
    setCategorys(std::move(categories));
}
