#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/gfx/Font.h"
#include "platform/kit/Popup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui/AlertViewManager.h"
#include "ui/QVIBButton.h"
#include "ui/QVRefreshView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the screens share: number and date texts, camera and photo-library permissions with
// their alerts, the barcode scanner, the standard refresh, empty and reload views, a fade-in, a
// two-button confirmation, closing popups and alerts, and the opener of app paths. Main thread
// only (the shared formatters are guarded all the same).
class QVHelper {
public:
    static constexpr std::int64_t CameraRefusedCode = 8888;
    static constexpr const char* ErrorDomain = "Cratemill";
    static constexpr const char* DefaultDateFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* SettingsURL = "app-settings:";

    // Closes every popup of the popup container.
    static void removeAllPopupView();
    // The popups, then an alert controller on top of what the user sees (without animation).
    static void removeAlert();

    // At most two fraction digits with the locale's separators: 12 -> "12", 3.14159 -> "3.14".
    static std::string stringDecimalNum(double);
    static std::string stringDecimalNum(const fnd::Value&);

    // The camera-refusal error: "Cratemill" 8888 with its description.
    static fnd::Error cameraRefusedError();
    // Not determined: asks the user; granted gives no error, refused the camera-refusal error
    // (the answer reaches `completion` on the main loop). Denied: the error at once. Otherwise
    // (authorised, restricted): no error at once.
    static void requestAccessCamera(std::function<void(const std::optional<fnd::Error>&)> completion);
    // Runs `success` when the camera may be used, else shows the "无法访问相机" settings alert.
    static void accessCameraSuccess(std::function<void()> success, const std::shared_ptr<ui::ViewController>& controller);
    // Opens the barcode scanner ("ScanBarController" by name) for the controller, which becomes its
    // delegate (set by the key "delegateController"), presented animated; the "无法访问相机" settings alert when the camera may not be
    // used. Without a registered scanner nothing opens. Returns the scanner made, if any (it may
    // still be waiting for the user's answer to the camera question: then null).
    static std::shared_ptr<ui::ViewController> presentScanBarController(const std::shared_ptr<ui::ViewController>& controller);
    // "取消" (cancel, nothing) and "确定" (opens the settings page when it can be opened).
    static void alertSettingViewWithTitle(const std::string& title, const std::string& msg,
        const std::shared_ptr<ui::ViewController>& controller);
    // True, after showing the "无法访问相册" alert, when the photo library is denied.
    static bool checkPhotoAuthThenShowNoticeInController(const std::shared_ptr<ui::ViewController>& controller);
    static bool isDeniedCameraAuthorized();
    static bool isDeniedPhotoLibraryAuthorized();

    // The standard pull-down refresh view: "Pull_Loading" with its four frames (0.3 s), on a
    // grey of 236/255.
    static std::shared_ptr<QVRefreshView> createBuleCarRefreshView(const std::shared_ptr<ui::ScrollView>&, double initWidth,
        QVRefreshView::RefreshHandler);
    // A waiting popup (three "HoldLoading_" frames, 0.3 s, and the text below in white) on a
    // rounded translucent black panel; returned without being shown. The font defaults to the
    // system font of 15 points, a width of 0 or less to 250.
    static std::shared_ptr<kit::Popup> createHoldingPopupView(const std::string& text, std::optional<gfx::Font> font,
        double maxWidth);

    // "yyyy-MM-dd HH:mm:ss" unless a format is given; null when the text does not match.
    static std::optional<fnd::Date> stringToDate(std::string_view text, const std::optional<std::string>& format = std::nullopt);
    static std::string dateToString(fnd::Date date, const std::optional<std::string>& format = std::nullopt);

    // The empty-list picture (bottom 12 above the middle) and title (top 12 below it), centred.
    static void createEmptyView(const std::shared_ptr<ui::View>& view, const std::string& imageName, const std::string& title);
    // The failed-load title in the middle, the picture 20 above it and a bordered
    // "   重新加载   " button 20 below it; returns the button for the caller's reload.
    static std::shared_ptr<QVIBButton> createReloadViewOnSuperView(const std::shared_ptr<ui::View>& view,
        const std::string& imageName, const std::string& title);
    // Alpha 0, shown, then faded to 1 over 0.4 s.
    static void animateShowingView(const std::shared_ptr<ui::View>& view);

    // An alert with the ok action, then (when cancelTitle is not empty) the cancel action, both in
    // the default style, shown in the controller.
    static void alertManagerWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
        const std::string& okTitle, const std::optional<std::string>& cancelTitle, std::function<void()> okBlock,
        std::function<void()> cancelBlock, const std::shared_ptr<ui::ViewController>& controller);

    // What an app path opens: a screen to push, or an alert to show (neither for an unknown path).
    struct OpenPage {
        std::shared_ptr<ui::ViewController> controller;
        std::shared_ptr<AlertViewManager> alert;
        explicit operator bool() const { return controller || alert; }
    };
    static OpenPage createOpenPageWithAppPath(std::string_view path);
};
