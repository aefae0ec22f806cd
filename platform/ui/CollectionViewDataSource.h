#pragma once

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"

#include <string>

namespace ui {

class CollectionView;

// Gives a collection its sections, items, cells and supplementary views. Items and cells are
// required; a null cell or view is replaced by an empty one.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual std::ptrdiff_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual std::ptrdiff_t numberOfItemsInSection(CollectionView&, std::ptrdiff_t section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string& kind,
        const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
};

}
