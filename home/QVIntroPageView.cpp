/*
 * Builds intro page views in code under a nib name, sets their images by name, and drives a lazily
 * made loupe across the phone picture. The picture's pixel size and contentPixelRect place a
 * tagged subview over the phone's screen area that shows a crop of the same image. The loupe's
 * from and to points are fractions of the picture's size, converted to the loupe's superview
 * before animating.
 */
#include "home/QVIntroPageView.h"

#include "platform/ui/Nib.h"

CM_DEFINE_CLASS(QVIntroPageView)

namespace {

// The phone picture's size in pixels; its screen area lies at contentPixelRect().
constexpr double PicturePixelWidth = 380;
constexpr double PicturePixelHeight = 754;

}

void QVIntroPageView::registerNib()
{
    ui::Nib::registerNib("IntroPageView", [](const std::shared_ptr<fnd::Object>&) {
        // Laid out on a 375 by 667 canvas; flexible margins keep the subviews centred, e.g. the
        // title at x 57.5 is (375 - 260) / 2.
        auto page = ui::View::make<QVIntroPageView>(gfx::Rect { 0, 0, 375, 667 });
        page->setBackgroundColor(gfx::Color::white());
        page->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        const unsigned centred = ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin;

        auto title = ui::ImageView::create(gfx::Rect { 57.5, 56, 260, 34 });
        title->setContentMode(ui::ContentMode::Center);
        title->setAutoresizingMask(centred);
        page->addSubview(title);
        auto desc = ui::ImageView::create(gfx::Rect { 37.5, 96, 300, 22 });
        desc->setContentMode(ui::ContentMode::Center);
        desc->setAutoresizingMask(centred);
        page->addSubview(desc);

        // The picture keeps the image's aspect: 210 x 754 / 380 gives a height of about 416.7,
        // centred at x 82.5.
        const double width = 210, height = width * PicturePixelHeight / PicturePixelWidth;
        auto picture = ui::ImageView::create(gfx::Rect { (375 - width) / 2, 138, width, height });
        picture->setAutoresizingMask(centred);
        auto content = ui::ImageView::create(gfx::Rect { 0, 0, 0, 0 });
        auto area = contentPixelRect();
        // Scales the pixel rectangle into the picture view: x 15 / 380 x 210 ≈ 8.3, y 66 / 754 x
        // 416.7 ≈ 36.5, width ≈ 193.4, height ≈ 343.7.
        content->setFrame({ area.x() / PicturePixelWidth * width, area.y() / PicturePixelHeight * height,
            area.width() / PicturePixelWidth * width, area.height() / PicturePixelHeight * height });
        content->setTag(ContentImageTag);
        content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        picture->addSubview(content);
        page->addSubview(picture);

        page->setTitleImgView(title);
        page->setDescImgView(desc);
        page->setIntroImgView(picture);
        return std::vector<std::shared_ptr<fnd::Object>> { page };
    });
}

std::shared_ptr<QVIntroPageView> QVIntroPageView::fromNib()
{
    auto nib = ui::Nib::nibWithName("IntroPageView");
    if (!nib)
        return nullptr;
    auto objects = nib->instantiateWithOwner();
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<QVIntroPageView>(objects.front());
}

// Ends the frame and centre subscriptions made in loupeView.
QVIntroPageView::~QVIntroPageView() { m_observations->dispose(); }

void QVIntroPageView::setIntroImgName(std::string name)
{
    m_introImgName = std::move(name);
    auto image = gfx::Image::named(m_introImgName);
    auto picture = introImgView();
    if (!picture)
        return;
    picture->setImage(image);
    // The pointer comparison keeps the crop off the picture itself should the tag lookup return
    // it.
    if (auto content = std::dynamic_pointer_cast<ui::ImageView>(picture->viewWithTag(ContentImageTag)); content && content != picture)
        content->setImage(cropContentImage(image, contentPixelRect()));
}

void QVIntroPageView::setTitleImgName(std::string name)
{
    m_titleImgName = std::move(name);
    if (auto view = titleImgView())
        view->setImage(gfx::Image::named(m_titleImgName));
}

void QVIntroPageView::setDescImgName(std::string name)
{
    m_descImgName = std::move(name);
    if (auto view = descImgView())
        view->setImage(gfx::Image::named(m_descImgName));
}

std::shared_ptr<gfx::Image> QVIntroPageView::cropContentImage(const std::shared_ptr<gfx::Image>& image, const gfx::Rect& pixelRect)
{
    if (!image)
        return nullptr;
    return image->cropped(pixelRect, image->scale());
}

std::shared_ptr<QVLoupeView> QVIntroPageView::loupeView()
{
    if (m_loupeView)
        return m_loupeView;
    // The target image comes from the name held now; later setIntroImgName calls leave the loupe's
    // target unchanged.
    m_loupeView = QVLoupeView::create({ 0, 0, LoupeSide, LoupeSide }, 1);
    m_loupeView->setTargetImage(gfx::Image::named(m_introImgName));
    addSubview(m_loupeView);

    // Both subscriptions are owned by m_observations in this view, so they capture it weakly.
    std::weak_ptr<QVIntroPageView> weak = std::static_pointer_cast<QVIntroPageView>(sharedView());
    if (auto picture = introImgView()) {
        m_observations->add(picture->rx_frame().subscribeNext([weak](const gfx::Rect& frame) {
            if (auto self = weak.lock(); self && self->m_loupeView)
                self->m_loupeView->setTargetSize(frame.size);
        }));
    }
    // Equal centres are dropped; each new centre becomes the target point in picture coordinates.
    m_observations->add(m_loupeView->rx_center().distinctUntilChanged().subscribeNext([weak](const gfx::Point& center) {
        auto self = weak.lock();
        if (!self || !self->m_loupeView)
            return;
        auto picture = self->introImgView();
        auto superview = self->m_loupeView->superview();
        if (!picture || !superview)
            return;
        self->m_loupeView->setTargetPoint(picture->convertPointFromView(center, superview));
    }));
    return m_loupeView;
}

gfx::Point QVIntroPageView::introImgPointAtScaleX(double sx, double sy) const
{
    auto picture = introImgView();
    if (!picture)
        return {};
    // Frame size, not bounds: with the 210-wide picture, (0.41, 0.4) gives about (86.1, 166.7). No
    // picture gives the zero point.
    auto size = picture->frame().size;
    return { size.width * sx, size.height * sy };
}

gfx::Point QVIntroPageView::pictureToLoupeSuperview(gfx::Point point) const
{
    auto picture = introImgView();
    // Before the loupe has a superview the point is returned unconverted.
    auto superview = m_loupeView ? m_loupeView->superview() : nullptr;
    if (!picture || !superview)
        return point;
    return picture->convertPointToView(point, superview);
}

void QVIntroPageView::startIntro()
{
    // Taken first so the loupe is in the view tree before the points are converted.
    auto loupe = loupeView();
    auto from = pictureToLoupeSuperview(introImgPointAtScaleX(m_loupeMoveFromScalePoint.x, m_loupeMoveFromScalePoint.y));
    auto to = pictureToLoupeSuperview(introImgPointAtScaleX(m_loupeMoveToScalePoint.x, m_loupeMoveToScalePoint.y));
    // Dropping running animations stops a glide from an earlier appearance; alpha and centre are
    // set before the block so each run starts hidden at the from point.
    loupe->layer()->removeAllAnimations();
    loupe->setAlpha(0);
    loupe->setCenter(from);
    ui::View::animate(LoupeGlideDuration, [loupe, to] {
        loupe->setAlpha(1);
        loupe->setCenter(to);
    });
}

void QVIntroPageView::loupePointAtIntroImgScaleX(double sx, double sy)
{
    auto loupe = loupeView();
    loupe->setCenter(pictureToLoupeSuperview(introImgPointAtScaleX(sx, sy)));
}
