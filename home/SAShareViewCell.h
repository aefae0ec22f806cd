#pragma once

#include "platform/ui/CollectionViewCell.h"

#include <memory>
#include <string>

namespace gfx {
class Image;
}
namespace ui {
class Constraint;
class ImageView;
class Label;
}

// A share target's tile: its picture above its title. Built by the nib "SAShareViewCell".
class SAShareViewCell : public ui::CollectionViewCell {
public:
    // The nib's tile size.
    static constexpr double Width = 90;
    static constexpr double Height = 84;

    static std::shared_ptr<SAShareViewCell> create(const gfx::Rect& frame = { 0, 0, Width, Height });

    const std::string& title() const { return m_title; }
    // Stores the title and shows it.
    void setTitle(std::string);
    const std::shared_ptr<gfx::Image>& thumbImage() const { return m_thumbImage; }
    // Stores a different image and shows it.
    void setThumbImage(std::shared_ptr<gfx::Image>);

    std::shared_ptr<ui::ImageView> imageView() const { return m_imageView.lock(); }
    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    std::shared_ptr<ui::Constraint> imageWidthConst() const { return m_imageWidthConst.lock(); }
    std::shared_ptr<ui::Constraint> imageHeightConst() const { return m_imageHeightConst.lock(); }

    // Nothing to do.
    void awakeFromNib() { }

protected:
    SAShareViewCell() = default;
    friend class ui::View;
    void didCreate() override;
    void layoutSubviews() override;

private:
    std::string m_title;
    std::shared_ptr<gfx::Image> m_thumbImage;
    std::weak_ptr<ui::ImageView> m_imageView;
    std::weak_ptr<ui::Label> m_titleLab;
    std::weak_ptr<ui::Constraint> m_imageWidthConst;
    std::weak_ptr<ui::Constraint> m_imageHeightConst;
};
