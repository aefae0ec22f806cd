#pragma once

#include "platform/kit/BarcodeCapture.h"
#include "platform/kit/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScanBarController;

// What the scanner reports to the screen that opened it: the text of the code it read. A cancel
// tells nothing.
class ScanBarControllerDelegate {
public:
    virtual ~ScanBarControllerDelegate() = default;
    virtual void onScanBarControllerRecognizeCode(const std::string& code) = 0;
};

// The barcode scanner: a full-screen camera view, darkened except for a window inside the scan
// frame, with a scan line moving down the window, that reads one EAN-13, EAN-8 or Code-128 code,
// closes itself and then hands the code's text to its delegate. Made with create(), given a
// delegate and presented modally; everything is made in code. Without a camera (or one that
// cannot be opened) the bottom bar offers "从相册选择": a picture from the Pictures folder is
// shown in the window and read the same way. Main thread only.
class ScanBarController : public ui::ViewController, public kit::ImagePickerControllerDelegate {
    CM_PROPERTIES(ScanBarController, ui::ViewController,
        (accessor, std::shared_ptr<ui::ViewController>, delegateController, setDelegateController));

public:
    static constexpr double BottomBarHeight = 58;
    static constexpr double WindowInset = 5;
    static constexpr double ScanLineTravel = 2;

    static std::shared_ptr<ScanBarController> create() { return std::shared_ptr<ScanBarController>(new ScanBarController); }
    ~ScanBarController() override;

    std::shared_ptr<ScanBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScanBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The delegate as a controller, so that code that knows the scanner only by name (QVHelper)
    // can set it by key; a controller that is no ScanBarControllerDelegate clears it.
    std::shared_ptr<ui::ViewController> delegateController() const { return std::dynamic_pointer_cast<ui::ViewController>(delegate()); }
    void setDelegateController(std::shared_ptr<ui::ViewController> controller)
    {
        m_delegate = std::dynamic_pointer_cast<ScanBarControllerDelegate>(controller);
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // The targets of the bottom bar's buttons.
    void onCancelBtnClicked();
    void onLightBtnClicked(const std::shared_ptr<ui::Button>& sender);
    void onAlbumBtnClicked();

    // The codes read from one camera frame or picture, first as found.
    void didOutputMetadataObjects(const std::vector<kit::MachineReadableCode>& objects);

    // The parts of the screen (null before the view loads; the torch and album buttons only when
    // shown).
    std::shared_ptr<ui::View> maskView() const { return m_maskView.lock(); }
    std::shared_ptr<ui::ImageView> scanFrameView() const { return m_frameView.lock(); }
    std::shared_ptr<ui::View> bottomBar() const { return m_bottomBar; }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ui::Label> hintLabel() const { return m_hintLabel; }
    std::shared_ptr<ui::Button> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<ui::Button> lightButton() const { return m_lightButton; }
    std::shared_ptr<ui::Button> albumButton() const { return m_albumButton; }
    std::shared_ptr<ui::ImageView> pictureView() const { return m_pictureView; }
    std::shared_ptr<ui::Layer> previewLayer() const { return m_previewLayer; }
    std::shared_ptr<ui::Layer> scanLineLayer() const { return m_scanLine; }
    // The running capture (null in image mode and once stopped).
    std::shared_ptr<kit::BarcodeCapture> capture() const { return m_capture; }
    bool isImageMode() const { return m_imageMode; }
    // The window that stays light: the scan frame inset by WindowInset, in the view's space.
    gfx::Rect windowRect() const;

    // The picture picker's answers.
    void didFinishPickingMediaWithInfo(kit::ImagePickerController&, const kit::ImagePickerMediaInfo&) override;
    void imagePickerControllerDidRefusePhoto(kit::ImagePickerController&) override;

protected:
    ScanBarController() = default;

private:
    void buildInterface();
    void startCapture();
    void stopCapture();
    void enterImageMode();
    void showFrame();
    void readPicture(std::shared_ptr<gfx::Image>);
    void dismissSelf(std::function<void()> completion);
    std::shared_ptr<ui::Button> makeBarButton(const std::string& title, const std::string& imageName);

    std::weak_ptr<ScanBarControllerDelegate> m_delegate;
    std::shared_ptr<kit::BarcodeCapture> m_capture;
    std::shared_ptr<ui::Layer> m_previewLayer;
    std::weak_ptr<ui::ImageView> m_frameView;
    std::weak_ptr<ui::View> m_maskView;
    std::shared_ptr<ui::View> m_topSpacer;
    std::shared_ptr<ui::View> m_bottomSpacer;
    std::shared_ptr<ui::View> m_bottomBar;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_hintLabel;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_lightButton;
    std::shared_ptr<ui::Button> m_albumButton;
    std::shared_ptr<ui::ImageView> m_pictureView;
    std::shared_ptr<ui::Layer> m_scanLine;
    bool m_imageMode { false };
    // A code was read or the scanner was cancelled: nothing more is reported.
    bool m_finished { false };
    bool m_readingPicture { false };
};
