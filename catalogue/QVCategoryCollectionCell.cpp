/*
 * Implements the brand tile's factory and its binding to a brand. setViewModel stores the brand,
 * puts its name into the title label and passes its picture URL to the shared web-image loader. A
 * null brand gives both the label and the loader empty strings.
 */
#include "catalogue/QVCategoryCollectionCell.h"

#include "platform/gfx/Image.h"
#include "platform/kit/WebImage.h"

CM_DEFINE_CLASS(QVCategoryCollectionCell)

std::shared_ptr<QVCategoryCollectionCell> QVCategoryCollectionCell::create(const gfx::Rect& frame)
{
    return View::make<QVCategoryCollectionCell>(frame);
}

void QVCategoryCollectionCell::setViewModel(std::shared_ptr<QVBrandViewModel> brand)
{
    // Compares pointers, so a distinct brand object with equal contents still updates the tile.
    if (brand == m_viewModel)
        return;
    m_viewModel = std::move(brand);
    // The outlets are weak; a label or image view that is already gone is skipped.
    if (auto label = titleLab())
        label->setText(m_viewModel ? m_viewModel->brandName().value_or(std::string()) : std::string());
    if (auto image = imageView()) {
        std::string url = m_viewModel ? m_viewModel->picture().value_or(std::string()) : std::string();
        kit::WebImage::sharedManager().setImageWithURL(image, url, gfx::Image::named(PlaceholderImage));
    }
}
