#pragma once

#include "platform/kit/BarActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <memory>

// The launch overlay: the launch picture with a bar spinner under it, laid over the shell while
// the signed-in user's information loads.
class QVLaunchController : public ui::ViewController {
    CM_PROPERTIES(QVLaunchController, ui::ViewController, (accessor, bool, animating, setAnimating));

public:
    static std::shared_ptr<QVLaunchController> create() { return std::shared_ptr<QVLaunchController>(new QVLaunchController); }

    // Outlet, connected by the storyboard scene.
    std::shared_ptr<ui::ImageView> imageView() const { return m_imageView.lock(); }
    void setImageView(const std::shared_ptr<ui::ImageView>& v) { m_imageView = v; }
    const std::shared_ptr<kit::BarActivityIndicator>& indicatorView() const { return m_indicatorView; }

    bool animating() const { return m_animating; }
    // Shows and runs, or stops and hides, the spinner.
    void setAnimating(bool);

    void viewDidLoad() override;

protected:
    QVLaunchController() = default;

private:
    std::weak_ptr<ui::ImageView> m_imageView;
    std::shared_ptr<kit::BarActivityIndicator> m_indicatorView;
    bool m_animating { true };
};
