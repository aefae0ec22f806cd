#pragma once

#include "catalogue/QVBrandViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

// A brand tile of both category pages (reuse identifier "QVCategoryCollectionCell"): the brand's
// picture, with "BrandPlaceHolder" until it arrives, over its name. The builder lays it out and
// connects the outlets.
class QVCategoryCollectionCell : public ui::CollectionViewCell {
    CM_PROPERTIES(QVCategoryCollectionCell, ui::CollectionViewCell);

public:
    static constexpr const char* ReuseIdentifier = "QVCategoryCollectionCell";
    static constexpr const char* PlaceholderImage = "BrandPlaceHolder";

    static std::shared_ptr<QVCategoryCollectionCell> create(const gfx::Rect& frame = { 0, 0, 72, 72 });

    std::shared_ptr<ui::ImageView> imageView() const { return m_imageView.lock(); }
    void setImageView(const std::shared_ptr<ui::ImageView>& view) { m_imageView = view; }
    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& label) { m_titleLab = label; }

    const std::shared_ptr<QVBrandViewModel>& viewModel() const { return m_viewModel; }
    // Another brand than the one held: keeps it, shows its name and loads its picture through the
    // web-image loader. The same brand again does nothing.
    void setViewModel(std::shared_ptr<QVBrandViewModel> brand);

protected:
    QVCategoryCollectionCell() = default;
    friend class ui::View;

private:
    std::weak_ptr<ui::ImageView> m_imageView;
    std::weak_ptr<ui::Label> m_titleLab;
    std::shared_ptr<QVBrandViewModel> m_viewModel;
};
