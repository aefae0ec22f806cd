/*
 * Puts a 50 by 30 bar spinner under the launch picture when the view loads. m_animating keeps the
 * last setAnimating value, so a call made before the view loads takes effect at load.
 */
#include "shell/QVLaunchController.h"

#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVLaunchController)

void QVLaunchController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    m_indicatorView = kit::BarActivityIndicator::create({ 0, 0, 50, 30 });
    m_indicatorView->setTintColor(C7());
    m_indicatorView->setDrawingSize(30);
    view()->addSubview(m_indicatorView);
    // 50 x 30, centred, 15 points below the picture.
    const auto bounds = view()->bounds();
    double top = bounds.height() / 2;
    // Without a picture the spinner's top sits at the vertical centre; a height of 800 gives a top
    // of 400.
    if (auto image = imageView())
        top = image->frame().maxY() + 15;
    m_indicatorView->setFrame({ (bounds.width() - 50) / 2, top, 50, 30 });
    m_indicatorView->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    if (m_animating)
        m_indicatorView->startAnimating();
}

void QVLaunchController::setAnimating(bool animating)
{
    m_animating = animating;
    // Before the view loads there is no indicator, so only the flag changes; a call matching the
    // current state does nothing.
    if (!m_indicatorView || m_indicatorView->isAnimating() == animating)
        return;
    m_indicatorView->setHidden(!animating);
    if (animating)
        m_indicatorView->startAnimating();
    else
        m_indicatorView->stopAnimating();
}
