/*
 * Gathers screen helpers as static methods: popup and alert handling, shared number and date
 * formatting, camera and photo permission checks with prompts that lead to settings, builders for
 * loading, empty and reload views, and a mapper from app paths to screens or alerts. The three
 * formatters are function-local statics shared by every call and guarded by one mutex, because the
 * date methods change a formatter's format before using it. requestAccessCamera reports on the
 * main loop after asking the user and synchronously otherwise; accessCameraSuccess and
 * presentScanBarController build on it.
 */
#include "ui/QVHelper.h"

#include "core/QVBaseViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/Properties.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/NSString+SafeFontSize.h"
#include "ui/QVHoldLoadingView.h"
#include "ui/QVIBLabel.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// One lock for all three formatters; each public number and date method holds it for the whole
// formatting call.
std::mutex formatterLock;

fnd::NumberFormatter& decimalFormatter()
{
    static fnd::NumberFormatter formatter;
    return formatter;
}

// The parser and the printer are separate so that stringToDate can set a format on every call
// while the printer stays on DefaultDateFormat between calls.
fnd::DateFormatter& parsingFormatter()
{
    static fnd::DateFormatter formatter;
    return formatter;
}

fnd::DateFormatter& printingFormatter()
{
    static fnd::DateFormatter formatter(QVHelper::DefaultDateFormat);
    return formatter;
}

void openSettingsPage()
{
    auto application = ui::Application::sharedApplication();
    // openURL is tried only when the platform says it can open the settings URL; otherwise the tap
    // does nothing.
    if (application->canOpenURL(QVHelper::SettingsURL))
        application->openURL(QVHelper::SettingsURL);
}

std::vector<std::shared_ptr<gfx::Image>> numberedImages(const std::string& prefix, int count)
{
    std::vector<std::shared_ptr<gfx::Image>> images;
    // Frame names are the prefix plus a two-digit index from 00; a missing image is skipped, so a
    // count of 4 looks up prefix00 through prefix03 and may return fewer images.
    for (int i = 0; i < count; ++i) {
        if (auto image = gfx::Image::named(fnd::format("%@%02d", prefix, i)))
            images.push_back(image);
    }
    return images;
}


// Sets a property by key name on the controller; a null controller is skipped.
void setProperty(const std::shared_ptr<ui::ViewController>& controller, std::string_view key, fnd::Value value)
{
    if (controller)
        fnd::setValueForKey(*controller, key, value);
}

}

// Popups and alerts.

void QVHelper::removeAllPopupView()
{
    kit::Popup::dismissAllPopups(false);
}

void QVHelper::removeAlert()
{
    removeAllPopupView();
    // Only an alert on top is dismissed, through the controller that presented it and without
    // animation; any other top controller is left alone.
    auto top = topViewController();
    if (std::dynamic_pointer_cast<ui::AlertController>(top)) {
        if (auto presenting = top->presentingViewController())
            presenting->dismissViewController(false);
    }
}

// Numbers and dates.

std::string QVHelper::stringDecimalNum(double number)
{
    // The lock is held for the whole call because the formatter is one shared instance.
    std::lock_guard lock(formatterLock);
    return decimalFormatter().stringFromNumber(number);
}

std::string QVHelper::stringDecimalNum(const fnd::Value& number)
{
    std::lock_guard lock(formatterLock);
    return decimalFormatter().stringFromNumber(number);
}

std::optional<fnd::Date> QVHelper::stringToDate(std::string_view text, const std::optional<std::string>& format)
{
    std::lock_guard lock(formatterLock);
    auto& formatter = parsingFormatter();
    // The format is set again on every call, so a custom format never carries over into the next
    // parse; a null format means DefaultDateFormat.
    formatter.setDateFormat(format.value_or(DefaultDateFormat));
    return formatter.dateFromString(text);
}

std::string QVHelper::dateToString(fnd::Date date, const std::optional<std::string>& format)
{
    std::lock_guard lock(formatterLock);
    auto& formatter = printingFormatter();
    if (!format)
        return formatter.stringFromDate(date);
    // A custom format is applied for this one string and then reset, all under the lock, so later
    // calls still see the default.
    formatter.setDateFormat(*format);
    auto text = formatter.stringFromDate(date);
    formatter.setDateFormat(DefaultDateFormat);
    return text;
}

// Camera and photo library.

fnd::Error QVHelper::cameraRefusedError()
{
    // An error in the helper's domain with the camera-refused code, carrying the user-facing
    // message as its localized description.
    return fnd::Error(ErrorDomain, CameraRefusedCode,
        fnd::Value(fnd::Value::Dictionary { { fnd::NSLocalizedDescriptionKey, fnd::Value("请在APP设置中允许“Cratemill”访问您的相机。") } }));
}

void QVHelper::requestAccessCamera(std::function<void(const std::optional<fnd::Error>&)> completion)
{
    auto& camera = kit::CaptureDevice::video();
    // Only the undecided case asks the user; a denied status fails at once, and every other status
    // reports no error at once.
    switch (camera.authorizationStatus()) {
    case kit::AuthorizationStatus::NotDetermined:
        // The answer comes on the platform's own thread; screens and alerts follow it, so it is
        // handed to the main loop.
        camera.requestAccess([completion = std::move(completion)](bool granted) {
            dispatch::RunLoop::main().post([completion, granted] {
                // A null completion is checked here, after the hop to the main loop, so the
                // request is still made when nobody waits for the answer.
                if (!completion)
                    return;
                if (granted)
                    completion(std::nullopt);
                else
                    completion(cameraRefusedError());
            });
        });
        return;
    case kit::AuthorizationStatus::Denied:
        if (completion)
            completion(cameraRefusedError());
        return;
    default:
        if (completion)
            completion(std::nullopt);
        return;
    }
}

void QVHelper::accessCameraSuccess(std::function<void()> success, const std::shared_ptr<ui::ViewController>& controller)
{
    // Only a weak reference is captured, so the pending request does not keep the controller
    // alive; if the controller is gone, the alert gets a null controller.
    std::weak_ptr<ui::ViewController> weak = controller;
    requestAccessCamera([success = std::move(success), weak](const std::optional<fnd::Error>& error) {
        if (error) {
            alertSettingViewWithTitle("无法访问相机", error->localizedDescription(), weak.lock());
            return;
        }
        if (success)
            success();
    });
}

std::shared_ptr<ui::ViewController> QVHelper::presentScanBarController(const std::shared_ptr<ui::ViewController>& controller)
{
    std::weak_ptr<ui::ViewController> weak = controller;
    // A shared slot that the completion fills; it holds the scanner only if the completion ran
    // before this method returns, as with an already decided permission, and is still null when
    // the user had to be asked.
    auto made = std::make_shared<std::shared_ptr<ui::ViewController>>();
    requestAccessCamera([weak, made](const std::optional<fnd::Error>& error) {
        auto presenter = weak.lock();
        if (error) {
            alertSettingViewWithTitle("无法访问相机", error->localizedDescription(), presenter);
            return;
        }
        if (!presenter)
            return;
        // The scanner is made by class name from the registry; if the name is unknown, the flow
        // ends silently.
        auto scanner = fnd::ClassRegistry::shared().create<ui::ViewController>("ScanBarController");
        if (!scanner)
            return;
        // The presenter is set under the key delegateController before the scanner is presented.
        fnd::setValueForKey(*scanner, "delegateController", fnd::Value(presenter));
        presenter->presentViewController(scanner, true);
        *made = scanner;
    });
    return *made;
}

void QVHelper::alertSettingViewWithTitle(const std::string& title, const std::string& msg,
    const std::shared_ptr<ui::ViewController>& controller)
{
    // Cancel closes the alert; OK opens the system settings page when the platform can open it.
    auto alert = AlertViewManager::alertManagerWithTitle(title, msg, AlertViewManager::StyleAlert);
    alert->addAction(AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default,
        [](const std::shared_ptr<AlertAction>&) { openSettingsPage(); }));
    alert->showInController(controller);
}

bool QVHelper::checkPhotoAuthThenShowNoticeInController(const std::shared_ptr<ui::ViewController>& controller)
{
    // Only a denied photo status shows the notice and returns true; any other status returns false
    // with no UI, so the caller can go on.
    if (!isDeniedPhotoLibraryAuthorized())
        return false;
    auto alert = AlertViewManager::alertManagerWithTitle(std::string("无法访问相册"),
        std::string("请在APP设置中允许“Cratemill”访问您的照片。"), AlertViewManager::StyleAlert);
    alert->addAction(AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Default));
    alert->addAction(AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default,
        [](const std::shared_ptr<AlertAction>&) { openSettingsPage(); }));
    alert->showInController(controller);
    return true;
}

bool QVHelper::isDeniedCameraAuthorized()
{
    return kit::CaptureDevice::video().authorizationStatus() == kit::AuthorizationStatus::Denied;
}

bool QVHelper::isDeniedPhotoLibraryAuthorized()
{
    return kit::PhotoLibrary::shared().authorizationStatus() == kit::AuthorizationStatus::Denied;
}

// Standard views.

std::shared_ptr<QVRefreshView> QVHelper::createBuleCarRefreshView(const std::shared_ptr<ui::ScrollView>& scrollView,
    double initWidth, QVRefreshView::RefreshHandler handler)
{
    // A still image for when it is not animating, plus the frames Pull_Loading_00 to
    // Pull_Loading_03 cycled every 0.3 seconds.
    auto imageView = ui::ImageView::create(gfx::Image::named("Pull_Loading"));
    imageView->setAnimationImages(numberedImages("Pull_Loading_", 4));
    imageView->setAnimationDuration(0.3);
    auto refresh = QVRefreshView::refreshViewWithScrollView(scrollView, initWidth, std::move(handler));
    refresh->setImageView(imageView);
    refresh->setBackgroundColor(gfx::Color(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
    return refresh;
}

std::shared_ptr<kit::Popup> QVHelper::createHoldingPopupView(const std::string& text, std::optional<gfx::Font> font,
    double maxWidth)
{
    constexpr double padding = 15;
    constexpr double spacing = 10;
    // The frame animation starts at once, and its frame size sets the smallest content size of the
    // panel.
    auto frames = QVHoldLoadingView::initWithImagePrefixName("HoldLoading_", 3, 0.3);
    frames->startAnimating();
    auto animationSize = frames->frame().size;
    double width = animationSize.width;
    double height = animationSize.height;
    std::shared_ptr<ui::Label> label;
    if (!text.empty()) {
        auto labelFont = font.value_or(gfx::Font::systemFontOfSize(15));
        // A maxWidth of zero or below falls back to 250 points for wrapping.
        double limit = maxWidth > 0 ? maxWidth : 250;
        auto size = safeSizeWithFont(text, labelFont, limit);
        label = ui::Label::create();
        label->setText(text);
        label->setFont(labelFont);
        label->setTextColor(gfx::Color::white());
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setFrame({ 0, 0, size.width, size.height });
        // Content width is the wider of animation and text, and the height stacks animation,
        // spacing and text; an animation of 60 x 60 with text of 200 x 36 gives a panel of 230 x
        // 136.
        width = std::max(width, size.width);
        height += spacing + size.height;
    }
    auto panel = ui::View::create({ 0, 0, width + 2 * padding, height + 2 * padding });
    panel->setBackgroundColor(gfx::Color(0, 0, 0, 0.75));
    panel->layer()->setCornerRadius(8);
    panel->setClipsToBounds(true);
    // The animation is centred horizontally and sits padding below the top; a 230-point panel with
    // a 60-point animation puts it at x 85.
    frames->setFrame({ (panel->frame().width() - animationSize.width) / 2, padding, animationSize.width, animationSize.height });
    panel->addSubview(frames);
    if (label) {
        auto labelFrame = label->frame();
        label->setFrame({ (panel->frame().width() - labelFrame.width()) / 2, padding + animationSize.height + spacing,
            labelFrame.width(), labelFrame.height() });
        panel->addSubview(label);
    }
    return kit::Popup::create(panel);
}

void QVHelper::createEmptyView(const std::shared_ptr<ui::View>& view, const std::string& imageName, const std::string& title)
{
    if (!view)
        return;
    // Image and title meet at the view's vertical centre: the image's bottom is 12 points above it
    // and the title's top 12 points below, both centred horizontally.
    auto image = ui::ImageView::create(gfx::Image::named(imageName));
    view->addSubview(image);
    image->makeConstraints([view](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.bottom.equalTo(view, ui::LayoutAttribute::CenterY).offset(-12);
    });
    auto label = QVIBLabel::create();
    label->setFontColorStyle(5);
    label->setFontStyle(5);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(title);
    view->addSubview(label);
    label->makeConstraints([view](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.top.equalTo(view, ui::LayoutAttribute::CenterY).offset(12);
    });
}

std::shared_ptr<QVIBButton> QVHelper::createReloadViewOnSuperView(const std::shared_ptr<ui::View>& view,
    const std::string& imageName, const std::string& title)
{
    if (!view)
        return nullptr;
    // The title is centred in the view and anchors the rest: the image sits 20 points above it and
    // the button 20 points below.
    auto label = QVIBLabel::create();
    label->setFontColorStyle(5);
    label->setFontStyle(5);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(title);
    view->addSubview(label);
    label->makeConstraints([](ui::ConstraintMaker& m) { m.center.equalToSuperview(); });

    auto image = ui::ImageView::create(gfx::Image::named(imageName));
    view->addSubview(image);
    image->makeConstraints([label](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.bottom.equalTo(label, ui::LayoutAttribute::Top).offset(-20);
    });

    auto button = QVIBButton::create({}, ui::ButtonType::System);
    button->setFontStyle(5);
    button->setFontColorNormal(5);
    button->setBgColorStyle(2);
    button->setCornerRadius(3);
    button->setBorderWidth(0.5);
    button->setBorderColorStyle(5);
    button->setTitle("   重新加载   ", ui::ControlStateNormal);
    view->addSubview(button);
    button->makeConstraints([label](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.top.equalTo(label, ui::LayoutAttribute::Bottom).offset(20);
    });
    // Returned so the caller can attach the reload action; the view keeps the button as a subview.
    return button;
}

void QVHelper::animateShowingView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    // Alpha goes to 0 before the view is unhidden so it does not flash at full opacity, then fades
    // to 1 over 0.4 seconds.
    view->setAlpha(0);
    view->setHidden(false);
    ui::View::animate(0.4, [view] { view->setAlpha(1); });
}

void QVHelper::alertManagerWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::string& okTitle, const std::optional<std::string>& cancelTitle, std::function<void()> okBlock,
    std::function<void()> cancelBlock, const std::shared_ptr<ui::ViewController>& controller)
{
    auto alert = AlertViewManager::alertManagerWithTitle(title, message, AlertViewManager::StyleAlert);
    alert->addAction(AlertAction::actionWithTitle(okTitle, ui::AlertActionStyle::Default,
        [okBlock = std::move(okBlock)](const std::shared_ptr<AlertAction>&) {
            if (okBlock)
                okBlock();
        }));
    // A second button appears only for a non-empty cancel title; without one, cancelBlock is never
    // called.
    if (cancelTitle && !cancelTitle->empty()) {
        alert->addAction(AlertAction::actionWithTitle(*cancelTitle, ui::AlertActionStyle::Default,
            [cancelBlock = std::move(cancelBlock)](const std::shared_ptr<AlertAction>&) {
                if (cancelBlock)
                    cancelBlock();
            }));
    }
    alert->showInController(controller);
}

// App paths.

QVHelper::OpenPage QVHelper::createOpenPageWithAppPath(std::string_view path)
{
    // The first segment picks the destination, and the second, when present, carries its argument.
    auto segments = appPathSegments(path);
    // An empty path, an unknown first segment or a missing required argument gives an empty
    // OpenPage with neither a controller nor an alert.
    if (segments.empty())
        return {};
    const std::string& first = segments[0];
    const std::string* second = segments.size() > 1 ? &segments[1] : nullptr;

    OpenPage page;
    if (first == "coupon") {
        if (!second)
            return {};
        page.controller = QVMainRouter::initVCWithIdentifier("QVGetCouponController", "PromoteSales");
        // The id goes through leadingInteger and is set by key on the new screen before the caller
        // presents it.
        setProperty(page.controller, "actId", fnd::Value(fnd::leadingInteger(*second)));
    } else if (first == "activity") {
        if (!second)
            return {};
        page.controller = QVMainRouter::initVCWithIdentifier("QVExtendSearchController", "Search");
        setProperty(page.controller, "activityId", fnd::Value(fnd::leadingInteger(*second)));
    } else if (first == "support") {
        if (!second)
            return {};
        std::string number = *second;
        page.alert = AlertViewManager::alertManagerWithTitle(std::string("客服热线"), number, AlertViewManager::StyleAlert);
        page.alert->addAction(AlertAction::actionWithTitle("呼叫", ui::AlertActionStyle::Destructive,
            [number](const std::shared_ptr<AlertAction>&) { ui::Application::sharedApplication()->openURL("tel://" + number); }));
        page.alert->addAction(AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    } else if (first == "orders") {
        // Without an argument the order list opens on all, so orders gives all and orders/paid
        // gives paid.
        page.controller = QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVOrderListContainer");
        setProperty(page.controller, "oriType", fnd::Value(second ? *second : std::string("all")));
    } else if (first == "mycoupons") {
        page.controller = QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVCouponController");
    } else if (first == "favorites") {
        page.controller = QVMainRouter::initVCWithIdentifier("QVFavoritesGoodsesController", "Product");
    } else if (first == "balance") {
        page.controller = QVMainRouter::initVCWithIdentifier("QVBalanceController", "UserCenter");
    } else if (first == "message") {
        // Only message/activity maps to a screen; message alone or with any other second segment
        // gives an empty page.
        if (!second || *second != "activity")
            return {};
        page.controller = fnd::ClassRegistry::shared().create<ui::ViewController>("QVActivityMsgListController");
    }
    // A page holds at most one of a controller or an alert; presenting it is up to the caller.
    return page;
}
