/*
 * Builds the series section header and reacts to it. registerNib registers, under NibName, a
 * factory that assembles the header's views and connects its outlets. setContentView attaches a
 * tap recognizer that forwards taps to the interaction delegate. setSectionModel paints the title,
 * the empty mark and the arrow from a series model. The arrow is unturned while its section is
 * open and turned half a turn while closed; m_isRotating keeps a second animated turn from
 * starting mid-animation.
 */
#include "catalogue/QVFilterSeriesHeaderView.h"

#include "platform/gfx/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <numbers>

std::shared_ptr<QVFilterSeriesHeaderView> QVFilterSeriesHeaderView::create(const std::string& reuseIdentifier)
{
    return View::make<QVFilterSeriesHeaderView>({ 0, 0, 255, Height }, reuseIdentifier);
}

QVFilterSeriesHeaderView::QVFilterSeriesHeaderView(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier))
{
    setupDefaultValues();
}

void QVFilterSeriesHeaderView::registerNib()
{
    // The factory ignores its owner. Layout is computed from the header's own 255 x Height bounds,
    // and the flexible masks adapt it to the table's width.
    ui::Nib::registerNib(NibName, [](const std::shared_ptr<fnd::Object>&) -> std::vector<std::shared_ptr<fnd::Object>> {
        auto header = create();
        const double width = header->bounds().width();
        auto content = ui::View::create(header->bounds());
        content->setBackgroundColor(C0());
        content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        header->addSubview(content);

        auto title = ui::Label::create({ 15, 0, width - 60, Height });
        title->setFont(F3());
        title->setTextColor(C6());
        title->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        content->addSubview(title);
        auto arrow = ui::ImageView::create(gfx::Image::named("filterArrow"));
        // The arrow sits 34 points from the right edge and is centred vertically at (Height - 16)
        // / 2.
        arrow->setFrame({ width - 34, (Height - 16) / 2, 16, 16 });
        arrow->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        content->addSubview(arrow);
        auto empty = ui::ImageView::create(gfx::Image::named("filterEmptyMark"));
        // The empty mark shares the arrow's frame; setEmptySection shows exactly one of the two.
        empty->setFrame({ width - 34, (Height - 16) / 2, 16, 16 });
        empty->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        empty->setHidden(true);
        content->addSubview(empty);
        // A 0.5-point line pinned to the bottom edge.
        auto line = ui::View::create({ 0, Height - 0.5, width, 0.5 });
        line->setBackgroundColor(C4());
        line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
        content->addSubview(line);

        header->setContentView(content);
        header->setSectionTitleLab(title);
        header->setDirectImageView(arrow);
        header->setEmptyImageView(empty);
        // Called after every outlet is set, as a loaded nib would do.
        header->awakeFromNib();
        return { header };
    });
}

void QVFilterSeriesHeaderView::setContentView(const std::shared_ptr<ui::View>& view)
{
    // Assigning the same view again returns early, so no second tap recognizer is added.
    if (view == contentView())
        return;
    m_contentView = view;
    if (!view)
        return;
    // Captured weakly, so the recognizer on the content view does not keep the header alive.
    std::weak_ptr<QVFilterSeriesHeaderView> weak = std::static_pointer_cast<QVFilterSeriesHeaderView>(sharedView());
    view->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->onTapAction();
    }));
}

void QVFilterSeriesHeaderView::onTapAction()
{
    if (auto delegate = interactionDelegate())
        delegate->userTapped(sharedView());
}

void QVFilterSeriesHeaderView::setEmptySection(bool empty)
{
    // An unchanged value leaves the images alone, so the freshly built header (arrow shown, mark
    // hidden) also needs no repaint when not empty.
    if (empty == m_emptySection)
        return;
    m_emptySection = empty;
    if (auto arrow = directImageView())
        arrow->setHidden(empty);
    if (auto mark = emptyImageView())
        mark->setHidden(!empty);
}

void QVFilterSeriesHeaderView::setSectionModel(std::shared_ptr<fnd::Object> model)
{
    m_sectionModel = std::move(model);
    // A model that is not a series is stored, but the header is not updated.
    auto* series = dynamic_cast<QVFilterSeriesModel*>(m_sectionModel.get());
    if (!series)
        return;
    if (auto label = sectionTitleLab())
        label->setText(series->sectionTitle());
    setIsSelected(series->isSelected());
    setEmptySection(series->items().empty());
    // Applied without animation, so a reused header shows its section's state at once.
    if (series->isExpan())
        openAnimated(false);
    else
        closeAnimated(false);
}

void QVFilterSeriesHeaderView::openAnimated(bool animated) { turnArrow(0, animated); }

void QVFilterSeriesHeaderView::closeAnimated(bool animated) { turnArrow(std::numbers::pi, animated); }

void QVFilterSeriesHeaderView::turnArrow(double angle, bool animated)
{
    auto arrow = directImageView();
    // Angle 0 uses the identity rather than a zero rotation, so an open arrow is exactly
    // untransformed.
    auto transform = angle == 0 ? gfx::AffineTransform::identity() : gfx::AffineTransform::rotation(angle);
    // While a turn is running, another animated request falls through to the immediate path below
    // and jumps to its target.
    if (animated && !m_isRotating) {
        m_isRotating = true;
        std::weak_ptr<QVFilterSeriesHeaderView> weak = std::static_pointer_cast<QVFilterSeriesHeaderView>(sharedView());
        ui::View::animate(TurnDuration, 0, ui::AnimationOptions::CurveLinear | ui::AnimationOptions::AllowUserInteraction,
            [arrow, transform] {
                if (arrow)
                    arrow->setTransform(transform);
            },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->m_isRotating = false;
            });
        return;
    }
    // Removing the running animations stops any turn in progress before the final transform is
    // set.
    layer()->removeAllAnimations();
    if (arrow) {
        arrow->layer()->removeAllAnimations();
        arrow->setTransform(transform);
    }
    // Cleared so that the next animated call can animate again.
    m_isRotating = false;
}
