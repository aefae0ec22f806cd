#pragma once

#include "catalogue/QVCategoryV2ViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>
#include <vector>

// The category tree of the second category page ("/api/v2/category"): one section per parent
// category, its children as rows. Main thread only.
class QVCategoryV2ListViewModel : public QVBaseViewModel {
public:
    using Sections = std::vector<std::shared_ptr<QVCategoryV2ViewModel>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    CM_PROPERTIES(QVCategoryV2ListViewModel, QVBaseViewModel,
        (accessor, Sections, categorys, setCategorys));

    static std::shared_ptr<QVCategoryV2ListViewModel> create()
    {
        return std::shared_ptr<QVCategoryV2ListViewModel>(new QVCategoryV2ListViewModel);
    }

    // Observable: the current value (empty until the first successful fetch), then every assignment.
    Sections categorys() const { return m_categorys.get(); }
    void setCategorys(Sections value) { m_categorys.set(std::move(value)); }
    rx::Signal<Sections> categorysSignal() const { return m_categorys.signal(); }

    // Made on first use. Input ignored; one execution at a time. Builds the tree from the reply
    // (the first section open and selected, the first child of every section selected, brands
    // carrying the id of the node that holds them), stores it in categorys, then delivers the
    // reply's "data". A failure keeps categorys.
    std::shared_ptr<FetchCommand> fetchCategoryCMD();

    // The sections of a reply's "data" object.
    static Sections treeFromReply(const fnd::Value& data);

protected:
    QVCategoryV2ListViewModel() = default;

private:
    rx::Property<Sections> m_categorys;
    std::shared_ptr<FetchCommand> m_fetchCategoryCMD;
};
