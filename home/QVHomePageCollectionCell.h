#pragma once

#include "home/QVHomePageBaseCell.h"
#include "home/QVHomePageCellDelegate.h"
#include "home/QVHomePageCellShortcutViewModel.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"

#include <memory>
#include <string>

// A shortcut grid row (reuse identifier "QVHomePageCollectionCell"): tiles four to a row in pages
// that the user swipes through, each tile's badge following its shortcut's count. Taps go to the
// delegate.
class QVHomePageCollectionCell : public QVHomePageBaseCell,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
    CM_PROPERTIES(QVHomePageCollectionCell, QVHomePageBaseCell);

public:
    static std::shared_ptr<QVHomePageCollectionCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    std::shared_ptr<ui::CollectionView> collectionView() const { return m_collectionView.lock(); }
    const std::shared_ptr<QVHomePageCellShortcutViewModel>& viewModel() const { return m_viewModel; }
    std::shared_ptr<QVHomePageCellDelegate> delegate() const { return m_delegate.lock(); }

    // Keeps the delegate; another model reloads the grid.
    void bindViewModel(const std::shared_ptr<QVHomePageCellShortcutViewModel>&, const std::shared_ptr<QVHomePageCellDelegate>&);

    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

protected:
    explicit QVHomePageCollectionCell(std::string reuseIdentifier) : QVHomePageBaseCell(std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::CollectionView> m_collectionView;
    std::shared_ptr<QVHomePageCellShortcutViewModel> m_viewModel;
    std::weak_ptr<QVHomePageCellDelegate> m_delegate;
};
