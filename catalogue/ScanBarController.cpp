/*
 * Runs a modal barcode scanner. loadView installs a view whose layout pass calls
 * viewWillLayoutSubviews. viewDidLoad builds the controls and then starts the camera, or falls
 * back to image mode. viewDidAppear cuts the window out of the mask and starts the scan line.
 * Codes from the camera handler and from readPicture both end in didOutputMetadataObjects, which
 * stops the capture, dismisses the scanner and only then reports to the delegate. m_finished is
 * shared by that path, the cancel button, the capture failure handler and the picture reader, so
 * only the first of them acts.
 */
#include "catalogue/ScanBarController.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "ui/Toast.h"

#include <algorithm>
#include <functional>

CM_DEFINE_CLASS(ScanBarController)

namespace {

// The distance from the top of the view to the title label.
constexpr double TitleTop = 60;
// The space between the bottom of the frame and the hint label.
constexpr double HintGap = 15;
// The space under the frame is this many times the space above it.
constexpr double LowerSpaceRatio = 1.6;

// The grey of the bar buttons' titles.
gfx::Color barTitleColor() { return gfx::Color::fromHex(0x9B9B9B); }

// The scanner's own view: its layout pass lays out the scanner.
class ScanBarView : public ui::View {
public:
    std::function<void()> onLayout;
    // The base layout runs first, then the controller's layout.
    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        if (onLayout)
            onLayout();
    }

protected:
    friend class ui::View;
    ScanBarView() = default;
};

}

ScanBarController::~ScanBarController()
{
    // The scan line stops and goes; the camera stops with the capture.
    if (auto frame = m_frameView.lock()) {
        // The loop runs over a copy of the list, so removing layers from the frame does not
        // disturb the iteration.
        auto sublayers = frame->layer()->sublayers();
        for (auto& layer : sublayers) {
            layer->removeAllAnimations();
            layer->removeFromSuperlayer();
        }
    }
    if (m_capture)
        m_capture->stopRunning();
}

void ScanBarController::loadView()
{
    auto view = ui::View::make<ScanBarView>(ui::Screen::mainScreen().bounds());
    std::weak_ptr<ScanBarController> weak = std::static_pointer_cast<ScanBarController>(shared_from_this());
    // The view belongs to the controller, so its hook holds the controller only weakly.
    view->onLayout = [weak] {
        if (auto self = weak.lock())
            self->viewWillLayoutSubviews();
    };
    setView(view);
}

void ScanBarController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::black());
    // The controls are built first, because enterImageMode adds its button to the bottom bar and
    // places the picture in the window.
    buildInterface();
    if (kit::CaptureDevice::video().isAvailable())
        startCapture();
    else
        enterImageMode();
}

// Gives the bar buttons a shared look: a grey 12-point title and an image taken from the asset
// name; each caller sets its own insets and target.
std::shared_ptr<ui::Button> ScanBarController::makeBarButton(const std::string& title, const std::string& imageName)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(barTitleColor());
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
    button->setImage(gfx::Image::named(imageName));
    return button;
}

void ScanBarController::buildInterface()
{
    auto root = view();
    auto self = std::static_pointer_cast<ScanBarController>(shared_from_this());
    std::weak_ptr<ScanBarController> weak = self;

    // The darkening over everything but the window.
    auto mask = ui::View::create(root->bounds());
    mask->setBackgroundColor(gfx::Color::black().withAlpha(0.8));
    // The mask follows the size of the root view; the window is cut from it later, in
    // viewDidAppear.
    mask->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(mask);
    m_maskView = mask;

    // Two invisible spacers hold the frame so that the space below it is 1.6 times the space
    // above it (laid out in viewWillLayoutSubviews).
    m_topSpacer = ui::View::create();
    m_topSpacer->setHidden(true);
    root->addSubview(m_topSpacer);
    m_bottomSpacer = ui::View::create();
    m_bottomSpacer->setHidden(true);
    root->addSubview(m_bottomSpacer);

    auto frame = ui::ImageView::create(gfx::Image::named("scanBarFrame"));
    root->addSubview(frame);
    m_frameView = frame;

    m_bottomBar = ui::View::create();
    m_bottomBar->setBackgroundColor(gfx::Color::black().withAlpha(0.8));
    root->addSubview(m_bottomBar);

    m_cancelButton = makeBarButton("取消", "quitBtn");
    m_cancelButton->setImageEdgeInsets({ 10, 50, 20, 0 });
    m_cancelButton->setTitleEdgeInsets({ 40, 4, 0, 0 });
    // The target holds the controller only weakly, so the button does not keep the scanner alive.
    m_cancelButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCancelBtnClicked();
    }, ui::ControlEventTouchUpInside);
    m_bottomBar->addSubview(m_cancelButton);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setText("扫描条码");
    m_titleLabel->setTextColor(gfx::Color::white());
    m_titleLabel->setFont(gfx::Font::systemFontOfSize(20));
    root->addSubview(m_titleLabel);

    m_hintLabel = ui::Label::create();
    m_hintLabel->setText("将条码放入框内自动扫描");
    m_hintLabel->setTextColor(gfx::Color::fromHex(0xA2A2A2));
    m_hintLabel->setFont(gfx::Font::systemFontOfSize(14));
    root->addSubview(m_hintLabel);

    // The torch, only for a camera that has one.
    if (kit::CaptureDevice::video().hasTorch()) {
        m_lightButton = makeBarButton("开灯", "openLight");
        m_lightButton->setImage(gfx::Image::named("closeLight"), ui::ControlStateSelected);
        // The selected state shows the torch-off title and image, so the button names the action
        // that the next tap will take.
        m_lightButton->setTitle(std::string("关灯"), ui::ControlStateSelected);
        m_lightButton->setImageEdgeInsets({ 10, 0, 20, 0 });
        m_lightButton->setTitleEdgeInsets({ 40, 0, 0, 46 });
        m_lightButton->addTarget(weak, [weak](ui::Control& control) {
            auto self = weak.lock();
            if (!self)
                return;
            // If the control is not a button, the cast gives null and onLightBtnClicked returns
            // without doing anything.
            auto button = std::dynamic_pointer_cast<ui::Button>(control.shared_from_this());
            self->onLightBtnClicked(button);
        }, ui::ControlEventTouchUpInside);
        m_bottomBar->addSubview(m_lightButton);
    }
    root->setNeedsLayout();
}

void ScanBarController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    auto frame = m_frameView.lock();
    if (!frame)
        return;
    const auto bounds = view()->bounds();
    // A frame without an image has a zero size, so the frame is placed at the top and the whole
    // height is split between the spacers.
    auto size = frame->image() ? frame->image()->size() : gfx::Size {};
    double free = std::max(0.0, bounds.height() - size.height);
    // Example: a view 667 high and a frame 250 high leave 417 free; the space above is 417 / 2.6 ≈
    // 160.4 and the space below is ≈ 256.6, which is 1.6 times as much.
    double upper = free / (1 + LowerSpaceRatio);
    m_topSpacer->setFrame({ bounds.width() / 2 - 0.5, 0, 1, upper });
    frame->setFrame({ std::round((bounds.width() - size.width) / 2), upper, size.width, size.height });
    m_bottomSpacer->setFrame({ bounds.width() / 2 - 0.5, upper + size.height, 1, free - upper });

    m_bottomBar->setFrame({ 0, bounds.height() - BottomBarHeight, bounds.width(), BottomBarHeight });
    double half = bounds.width() / 2;
    // Cancel takes the right half of the bar; the torch or album button takes the left half. They
    // never show together, because image mode removes the torch button.
    m_cancelButton->setFrame({ half, 0, bounds.width() - half, BottomBarHeight });
    if (m_lightButton)
        m_lightButton->setFrame({ 0, 0, half, BottomBarHeight });
    if (m_albumButton)
        m_albumButton->setFrame({ 0, 0, half, BottomBarHeight });

    auto titleSize = m_titleLabel->intrinsicContentSize();
    m_titleLabel->setFrame({ (bounds.width() - titleSize.width) / 2, TitleTop, titleSize.width, titleSize.height });
    auto hintSize = m_hintLabel->intrinsicContentSize();
    m_hintLabel->setFrame({ (bounds.width() - hintSize.width) / 2, frame->frame().maxY() + HintGap, hintSize.width, hintSize.height });

    if (m_previewLayer)
        m_previewLayer->setFrame(view()->layer()->bounds());
    // The picture follows the window when the frame moves.
    if (m_pictureView)
        m_pictureView->setFrame(windowRect());
}

// Example: a 250 × 250 frame at (63, 160) gives the window (68, 165, 240, 240). Before the view
// loads, it gives an empty rect.
gfx::Rect ScanBarController::windowRect() const
{
    auto frame = m_frameView.lock();
    return frame ? frame->frame().inset(gfx::EdgeInsets { WindowInset, WindowInset, WindowInset, WindowInset }) : gfx::Rect {};
}

void ScanBarController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    auto frame = m_frameView.lock();
    auto mask = m_maskView.lock();
    if (!frame || !mask)
        return;
    // The frame is laid out first, so the window is taken from its final position.
    view()->layoutIfNeeded();

    // The window: the even-odd fill of the window and the whole view leaves the window out.
    auto shape = ui::ShapeLayer::create();
    gfx::Path path;
    path.addRect(windowRect());
    path.addRect(view()->bounds());
    shape->setFillRule(gfx::FillRule::EvenOdd);
    shape->setPath(path);
    shape->setFrame(mask->bounds());
    // The mask is set again on every appearance, replacing the last one.
    mask->layer()->setMask(shape);

    // The scan line is made only once, even though the view can appear several times.
    if (m_scanLine)
        return;
    auto lineImage = gfx::Image::named("scanLine");
    m_scanLine = ui::Layer::create();
    m_scanLine->setContents(lineImage);
    double lineHeight = lineImage ? lineImage->size().height : 2;
    // The line starts 10 points down and is 10 points narrower than the frame; without an image it
    // is 2 points high.
    m_scanLine->setFrame({ 0, 10, frame->bounds().width() - 2 * WindowInset, lineHeight });
    frame->layer()->addSublayer(m_scanLine);

    // Down the frame, again and again, on the clock.
    auto move = ui::BasicAnimation::animationWithKeyPath("position.y");
    move->setFromValue(ui::AnimationValue(10.0));
    move->setToValue(ui::AnimationValue(frame->bounds().height() - 10));
    move->setDuration(ScanLineTravel);
    move->setRepeatCount(ui::BasicAnimation::RepeatForever);
    m_scanLine->addAnimation(move, "scanLine");
}

void ScanBarController::startCapture()
{
    auto self = std::static_pointer_cast<ScanBarController>(shared_from_this());
    std::weak_ptr<ScanBarController> weak = self;
    m_capture = kit::BarcodeCapture::create(kit::CaptureDevice::video());
    // Every handler holds the controller only weakly, and none of them acts once the controller is
    // gone.
    m_capture->setCodesHandler([weak](const std::vector<kit::MachineReadableCode>& codes) {
        if (auto self = weak.lock())
            self->didOutputMetadataObjects(codes);
    });
    m_capture->setFrameHandler([weak] {
        if (auto self = weak.lock())
            self->showFrame();
    });
    // A failure after a code has been read or after a cancel changes nothing; otherwise the
    // scanner falls back to picking a picture.
    m_capture->setFailureHandler([weak] {
        auto self = weak.lock();
        if (self && !self->m_finished)
            self->enterImageMode();
    });

    // The camera's picture lies under the mask and every control.
    m_previewLayer = ui::Layer::create();
    m_previewLayer->setContentsGravity(ui::ContentMode::ScaleAspectFill);
    m_previewLayer->setMasksToBounds(true);
    m_previewLayer->setFrame(view()->layer()->bounds());
    // Index 0 puts the picture below the layers of the mask and of every control.
    view()->layer()->insertSublayer(m_previewLayer, 0);
    m_capture->startRunning();
}

void ScanBarController::stopCapture()
{
    if (!m_capture)
        return;
    m_capture->stopRunning();
    // Clearing the capture makes later calls do nothing and makes showFrame stop.
    m_capture.reset();
}

void ScanBarController::showFrame()
{
    if (m_previewLayer && m_capture)
        m_previewLayer->setContents(m_capture->currentFrame());
}

void ScanBarController::enterImageMode()
{
    // The camera and its picture go first; then the torch goes, since there is no camera left to
    // light.
    stopCapture();
    if (m_previewLayer) {
        m_previewLayer->removeFromSuperlayer();
        m_previewLayer.reset();
    }
    m_imageMode = true;
    if (m_lightButton) {
        m_lightButton->removeFromSuperview();
        m_lightButton.reset();
    }
    // The album button and the picture view are made once only, even if image mode is entered
    // again.
    if (!m_albumButton) {
        auto self = std::static_pointer_cast<ScanBarController>(shared_from_this());
        std::weak_ptr<ScanBarController> weak = self;
        m_albumButton = makeBarButton("从相册选择", "albumBtn");
        m_albumButton->setImageEdgeInsets({ 10, 0, 20, 0 });
        m_albumButton->setTitleEdgeInsets({ 40, 0, 0, 46 });
        m_albumButton->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onAlbumBtnClicked();
        }, ui::ControlEventTouchUpInside);
        m_bottomBar->addSubview(m_albumButton);
    }
    // The chosen picture shows in the window, under the mask.
    if (!m_pictureView) {
        m_pictureView = ui::ImageView::create(windowRect());
        m_pictureView->setContentMode(ui::ContentMode::ScaleAspectFill);
        m_pictureView->setClipsToBounds(true);
        view()->insertSubview(m_pictureView, 0);
    }
    // A layout pass places the new album button in the left half of the bar.
    view()->setNeedsLayout();
}

void ScanBarController::didOutputMetadataObjects(const std::vector<kit::MachineReadableCode>& objects)
{
    // After the first report, or after a cancel, any further codes are ignored.
    if (objects.empty() || m_finished)
        return;
    m_finished = true;
    // Stopped before the dismissal begins: no later frame can report again.
    stopCapture();
    // Only the first code is used.
    std::string code = objects.front().stringValue;
    // The closure copies the weak delegate and the preview layer, not the controller, so that it
    // can run after the scanner has gone. The delegate hears of the code only once the dismissal
    // has finished, and only if it still exists.
    auto delegate = m_delegate;
    auto preview = m_previewLayer;
    dismissSelf([delegate, preview, code] {
        if (preview)
            preview->removeFromSuperlayer();
        if (auto d = delegate.lock())
            d->onScanBarControllerRecognizeCode(code);
    });
}

void ScanBarController::dismissSelf(std::function<void()> completion)
{
    // Through the presenter, so that the scanner itself goes even while it shows the picker.
    if (auto presenter = presentingViewController())
        presenter->dismissViewController(true, std::move(completion));
    else
        dismissViewController(true, std::move(completion));
}

void ScanBarController::onCancelBtnClicked()
{
    if (m_finished)
        return;
    m_finished = true;
    stopCapture();
    auto preview = m_previewLayer;
    // The same exit as after a read code, but nothing is reported.
    dismissSelf([preview] {
        if (preview)
            preview->removeFromSuperlayer();
    });
}

void ScanBarController::onLightBtnClicked(const std::shared_ptr<ui::Button>& sender)
{
    if (!sender)
        return;
    // The torch follows the button's new state: the first tap selects the button and turns the
    // torch on, and the next tap turns it off.
    sender->setSelected(!sender->isSelected());
    kit::CaptureDevice::video().setTorchMode(sender->isSelected());
}

void ScanBarController::onAlbumBtnClicked()
{
    // While a picture is still being read, no second picker opens.
    if (m_finished || m_readingPicture)
        return;
    auto picker = kit::ImagePickerController::create();
    picker->setSourceType(kit::ImagePickerSourceType::PhotoLibrary);
    picker->setDelegate(std::static_pointer_cast<ScanBarController>(shared_from_this()));
    presentViewController(picker, true);
}

void ScanBarController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const kit::ImagePickerMediaInfo& info)
{
    auto it = info.find(kit::ImagePickerControllerOriginalImage);
    // A reply without an original image leads to an error notice once the picker has gone.
    auto image = it == info.end() ? nullptr : it->second;
    // The picture is read once the picker has gone, so that what it leads to (a dismissal, a
    // notice) happens on the scanner alone.
    std::weak_ptr<ScanBarController> weak = std::static_pointer_cast<ScanBarController>(shared_from_this());
    picker.dismissViewController(true, [weak, image] {
        auto self = weak.lock();
        if (!self)
            return;
        if (!image) {
            Toast::error("无法读取图片");
            return;
        }
        self->readPicture(image);
    });
}

void ScanBarController::imagePickerControllerDidRefusePhoto(kit::ImagePickerController& picker)
{
    // The notice is shown only after the picker has been dismissed.
    picker.dismissViewController(true, [] { Toast::error("无法读取图片"); });
}

void ScanBarController::readPicture(std::shared_ptr<gfx::Image> image)
{
    if (m_pictureView)
        m_pictureView->setImage(image);
    // The flag stays set until the reader calls back, so no new picture can be chosen in the
    // meantime.
    m_readingPicture = true;
    auto self = std::static_pointer_cast<ScanBarController>(shared_from_this());
    std::weak_ptr<ScanBarController> weak = self;
    kit::BarcodeCapture::readImage(std::move(image), [weak](std::vector<kit::MachineReadableCode> codes) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_readingPicture = false;
        // If the scanner was cancelled during the read, the result is dropped.
        if (self->m_finished)
            return;
        if (codes.empty()) {
            // When no code is found, the scanner stays open, so that another picture can be
            // chosen.
            Toast::error("未识别到条码");
            return;
        }
        // A code found in a picture takes the same path as one found by the camera.
        self->didOutputMetadataObjects(codes);
    });
}
