/*
 * Builds a share tile in code: a 50-point aspect-fit picture with a centred 12-point title below
 * it. Frames are set by hand in layoutSubviews rather than through constraints. The setters store
 * their values and push them to the subviews, which are held weakly because the content view owns
 * them.
 */
#include "home/SAShareViewCell.h"

#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double ImageSide = 50;
constexpr double TitleHeight = 20;
constexpr double TitleGap = 8;

}

std::shared_ptr<SAShareViewCell> SAShareViewCell::create(const gfx::Rect& frame)
{
    return ui::View::make<SAShareViewCell>(frame);
}

void SAShareViewCell::didCreate()
{
    ui::CollectionViewCell::didCreate();
    auto imageView = ui::ImageView::create(gfx::Rect { 0, 0, ImageSide, ImageSide });
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(imageView);
    m_imageView = imageView;
    auto titleLab = ui::Label::create();
    titleLab->setFont(gfx::Font::systemFontOfSize(12));
    titleLab->setTextColor(gfx::Color::fromHex(0x333333));
    titleLab->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(titleLab);
    m_titleLab = titleLab;
}

void SAShareViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto size = contentView()->bounds().size;
    if (auto imageView = m_imageView.lock())
        imageView->setFrame({ (size.width - ImageSide) / 2, 0, ImageSide, ImageSide });
    if (auto titleLab = m_titleLab.lock())
        titleLab->setFrame({ 0, ImageSide + TitleGap, size.width, TitleHeight });
}

void SAShareViewCell::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto titleLab = m_titleLab.lock())
        titleLab->setText(m_title);
}

void SAShareViewCell::setThumbImage(std::shared_ptr<gfx::Image> image)
{
    // An identical pointer skips reassigning the image view.
    if (image == m_thumbImage)
        return;
    m_thumbImage = std::move(image);
    if (auto imageView = m_imageView.lock())
        imageView->setImage(m_thumbImage);
}
