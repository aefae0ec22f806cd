#pragma once

#include "catalogue/QVCategoryViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>
#include <vector>

// The categories of the first category page ("/api/area/category"). Main thread only.
class QVCategoryListViewModel : public QVBaseViewModel {
public:
    using Categories = std::vector<std::shared_ptr<QVCategoryViewModel>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    CM_PROPERTIES(QVCategoryListViewModel, QVBaseViewModel,
        (accessor, Categories, categorys, setCategorys));

    static std::shared_ptr<QVCategoryListViewModel> create();

    // Observable: the current value (empty until the first successful fetch), then every assignment.
    Categories categorys() const { return m_categorys.get(); }
    void setCategorys(Categories value) { m_categorys.set(std::move(value)); }
    rx::Signal<Categories> categorysSignal() const { return m_categorys.signal(); }

    // Input ignored; one execution at a time. Replaces categorys with the reply's "categories"
    // (each brand given its category's id as a number), then delivers the reply's "data". A failure
    // keeps categorys.
    std::shared_ptr<FetchCommand> fetchCategoryCommand() const { return m_fetchCategoryCommand; }

protected:
    QVCategoryListViewModel() = default;

private:
    void setupViewModel();
    void loaded(const fnd::Value& data);

    rx::Property<Categories> m_categorys;
    std::shared_ptr<FetchCommand> m_fetchCategoryCommand;
};
