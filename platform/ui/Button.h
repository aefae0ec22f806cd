#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image for each state. A value looked up
// for the current state falls back to the normal state's when none was set for that state
// (a selected and highlighted button shows the normal values unless that exact combination
// was set). The image sits left of the title; both are placed together by the content
// alignment inside the bounds less contentEdgeInsets, each moved by its own edge insets.
// Custom buttons draw white titles unless told otherwise; system buttons use the tint colour
// and grey out when disabled.
class Button : public Control {
public:
    static std::shared_ptr<Button> create(ButtonType = ButtonType::Custom, const gfx::Rect& frame = {});

    ButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string>, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<gfx::Color>, unsigned state = ControlStateNormal);
    gfx::Color titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<gfx::Image>, unsigned state = ControlStateNormal);
    std::shared_ptr<gfx::Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<gfx::Image>, unsigned state = ControlStateNormal);
    std::shared_ptr<gfx::Image> backgroundImageForState(unsigned state) const;
    void setAttributedTitle(std::optional<gfx::AttributedString>, unsigned state = ControlStateNormal);
    std::optional<gfx::AttributedString> attributedTitleForState(unsigned state) const;

    // For the current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    gfx::Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<gfx::Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<gfx::Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    gfx::EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const gfx::EdgeInsets&);
    gfx::EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const gfx::EdgeInsets&);
    gfx::EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const gfx::EdgeInsets&);

    // Where the title and the image go inside `bounds` for the current state.
    gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;
    gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const { return bounds.inset(m_contentInsets); }

    // Image and title side by side plus the content insets.
    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    explicit Button(ButtonType);
    friend class View;
    void didCreate() override;
    void stateDidChange() override;

private:
    template<class T>
    static const T* lookup(const std::map<unsigned, T>& table, unsigned state);
    void updateContent();
    gfx::Size titleSize() const;
    gfx::Size imageSize() const;
    // x offset inside the combined image-and-title block for the given inset rectangle.
    double blockStart(const gfx::Rect& area, double blockWidth) const;
    double placeVertically(const gfx::Rect& area, double height) const;

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, gfx::Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<gfx::Image>> m_images;
    std::map<unsigned, std::shared_ptr<gfx::Image>> m_backgroundImages;
    std::map<unsigned, gfx::AttributedString> m_attributedTitles;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<ImageView> m_backgroundView;
    gfx::EdgeInsets m_contentInsets;
    gfx::EdgeInsets m_titleInsets;
    gfx::EdgeInsets m_imageInsets;
};

}
