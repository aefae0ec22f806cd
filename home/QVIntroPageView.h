#pragma once

#include "ui/QVLoupeView.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// One intro page, loaded from the nib "IntroPageView": a title image, a description image and a
// phone picture (`introImgView`; its subview with tag 1 shows the picture's screen area), with a
// magnifier that glides over the picture each time the page comes into view. The loupe's points
// are fractions of the picture view's width and height.
class QVIntroPageView : public ui::View {
    CM_PROPERTIES(QVIntroPageView, ui::View,
        (accessor, std::string, introImgName, setIntroImgName),
        (accessor, std::string, titleImgName, setTitleImgName),
        (accessor, std::string, descImgName, setDescImgName));

public:
    static constexpr int ContentImageTag = 1;
    static constexpr double LoupeSide = 76;
    static constexpr double LoupeGlideDuration = 0.5;
    // The picture's screen area, in pixels of the picture.
    static gfx::Rect contentPixelRect() { return { 15, 66, 350, 622 }; }

    // The nib's first object: a new page view with its outlets connected.
    static std::shared_ptr<QVIntroPageView> fromNib();
    static void registerNib();

    std::shared_ptr<ui::ImageView> introImgView() const { return m_introImgView.lock(); }
    void setIntroImgView(const std::shared_ptr<ui::ImageView>& v) { m_introImgView = v; }
    std::shared_ptr<ui::ImageView> titleImgView() const { return m_titleImgView.lock(); }
    void setTitleImgView(const std::shared_ptr<ui::ImageView>& v) { m_titleImgView = v; }
    std::shared_ptr<ui::ImageView> descImgView() const { return m_descImgView.lock(); }
    void setDescImgView(const std::shared_ptr<ui::ImageView>& v) { m_descImgView = v; }

    const std::string& introImgName() const { return m_introImgName; }
    void setIntroImgName(std::string name);
    const std::string& titleImgName() const { return m_titleImgName; }
    void setTitleImgName(std::string name);
    const std::string& descImgName() const { return m_descImgName; }
    void setDescImgName(std::string name);

    gfx::Point loupeMoveFromScalePoint() const { return m_loupeMoveFromScalePoint; }
    void setLoupeMoveFromScalePoint(gfx::Point p) { m_loupeMoveFromScalePoint = p; }
    gfx::Point loupeMoveToScalePoint() const { return m_loupeMoveToScalePoint; }
    void setLoupeMoveToScalePoint(gfx::Point p) { m_loupeMoveToScalePoint = p; }

    // Made on first use and added to this view: its target is the picture, drawn at the picture
    // view's size; its target point follows its centre.
    std::shared_ptr<QVLoupeView> loupeView();

    // The loupe fades in at the "from" point and glides to the "to" point.
    void startIntro();
    void endIntro() { }
    gfx::Point introImgPointAtScaleX(double sx, double sy) const;
    // Puts the loupe at the picture point without animation.
    void loupePointAtIntroImgScaleX(double sx, double sy);
    // The pixel rectangle of the image (null when it lies outside).
    static std::shared_ptr<gfx::Image> cropContentImage(const std::shared_ptr<gfx::Image>& image, const gfx::Rect& pixelRect);

    ~QVIntroPageView() override;

protected:
    QVIntroPageView() = default;
    friend class ui::View;

private:
    gfx::Point pictureToLoupeSuperview(gfx::Point) const;

    std::weak_ptr<ui::ImageView> m_introImgView;
    std::weak_ptr<ui::ImageView> m_titleImgView;
    std::weak_ptr<ui::ImageView> m_descImgView;
    std::string m_introImgName;
    std::string m_titleImgName;
    std::string m_descImgName;
    std::shared_ptr<QVLoupeView> m_loupeView;
    gfx::Point m_loupeMoveFromScalePoint;
    gfx::Point m_loupeMoveToScalePoint;
    std::shared_ptr<rx::CompositeDisposable> m_observations = rx::CompositeDisposable::create();
};
