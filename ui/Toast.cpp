/*
 * Builds each notice as a progress HUD added to the view that toastSuperView picks, with an image
 * view of the named icon as its custom view. show and error only choose the icon and pass on to
 * toast.
 */
#include "ui/Toast.h"

#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "ui/UIApplication+KeyboardView.h"

void Toast::show(const std::string& text)
{
    toast(text, "successNoticIcon");
}

void Toast::error(const std::string& text)
{
    toast(text, "failedNoticIcon");
}

void Toast::toast(const std::string& text, const std::string& iconName)
{
    auto superview = toastSuperView();
    if (!superview)
        return;
    auto hud = kit::ProgressHUD::create(superview);
    superview->addSubview(hud);
    // Set before showing, so the hide scheduled below also takes the HUD out of its superview.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setCustomView(ui::ImageView::create(gfx::Image::named(iconName)));
    hud->setMode(kit::ProgressHUD::Mode::CustomView);
    hud->setLabelText(text);
    hud->show(true);
    hud->hide(true, Duration);
}

std::shared_ptr<ui::View> Toast::toastSuperView()
{
    if (auto keyboard = keyboardView()) {
        if (auto superview = keyboard->superview())
            return superview;
    }
    auto application = ui::Application::sharedApplication();
    if (auto key = application->keyWindow())
        return key;
    auto windows = application->windows();
    // With no key window this is the first window; it is null only when there are no windows, and
    // toast then shows nothing.
    return windows.empty() ? nullptr : std::static_pointer_cast<ui::View>(windows.front());
}
