/*
 * The section header of the collapsible category table. It mirrors its section model's title,
 * emptiness and open or closed state, and it follows the model's selected signal, which sets the
 * colours and whether the arrow shows. A tap on the content view is passed to the interaction
 * delegate. The arrow turns between the identity (open) and a rotation of -π/2 (closed), and a
 * turn counter decides which animation may clear the rotating mark.
 */
#include "catalogue/QVCategoryV2HeaderCell.h"

#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+TRBK.h"

#include <numbers>

CM_DEFINE_CLASS(QVCategoryV2HeaderCell)

std::shared_ptr<QVCategoryV2HeaderCell> QVCategoryV2HeaderCell::create(std::string reuseIdentifier)
{
    return View::make<QVCategoryV2HeaderCell>({ 0, 0, 100, 44 }, std::move(reuseIdentifier));
}

void QVCategoryV2HeaderCell::setContentView(const std::shared_ptr<ui::View>& view)
{
    // Setting the same view again returns early, so it never gets a second tap recogniser.
    if (view == m_contentView.lock())
        return;
    m_contentView = view;
    if (!view)
        return;
    view->setBackgroundColor(m_isSelected ? C7() : C0());
    std::weak_ptr<QVCategoryV2HeaderCell> weak = std::static_pointer_cast<QVCategoryV2HeaderCell>(shared_from_this());
    // The recogniser captures the header weakly, so a tap after the header is gone does nothing.
    view->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->interactionDelegate())
            delegate->userTapped(self);
    }));
}

void QVCategoryV2HeaderCell::setDirectImageView(const std::shared_ptr<ui::ImageView>& view)
{
    m_directImageView = view;
    updateArrow();
}

void QVCategoryV2HeaderCell::setSectionTitleLab(std::shared_ptr<ui::Label> label)
{
    if (label == m_sectionTitleLab.lock())
        return;
    m_sectionTitleLab = label;
    if (label)
        label->setTextColor(m_isSelected ? C0() : C6());
}

void QVCategoryV2HeaderCell::setSectionModel(std::shared_ptr<fnd::Object> model)
{
    m_sectionModel = std::move(model);
    auto section = std::dynamic_pointer_cast<QVCategoryV2ViewModel>(m_sectionModel);
    if (auto label = sectionTitleLab())
        label->setText(section ? section->sectionTitle() : std::string());
    // A missing model, or one with no children, counts as empty, which keeps the arrow hidden.
    setEmptySection(!section || section->items().empty());
    // The arrow is set without animation, so a reused header shows its new section's state at
    // once.
    if (section && section->isExpan())
        openAnimated(false);
    else
        closeAnimated(false);
    // With no section model, the selection subscription is dropped and the header goes back to
    // unselected.
    if (!section) {
        m_selectionBinding->setDisposable(nullptr);
        setIsSelected(false);
        return;
    }
    std::weak_ptr<QVCategoryV2HeaderCell> weak = std::static_pointer_cast<QVCategoryV2HeaderCell>(shared_from_this());
    // Each call installs the new subscription in place of the one held before.
    m_selectionBinding->setDisposable(section->isSelectedSignal().subscribeNext([weak](bool selected) {
        if (auto self = weak.lock())
            self->setIsSelected(selected);
    }));
}

void QVCategoryV2HeaderCell::setEmptySection(bool empty)
{
    m_emptySection = empty;
    updateArrow();
}

void QVCategoryV2HeaderCell::setIsSelected(bool selected)
{
    // An unchanged state returns early and skips the recolouring.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    updateColours();
    updateArrow();
}

void QVCategoryV2HeaderCell::updateColours()
{
    if (auto view = contentView())
        view->setBackgroundColor(m_isSelected ? C7() : C0());
    if (auto label = sectionTitleLab())
        label->setTextColor(m_isSelected ? C0() : C6());
}

void QVCategoryV2HeaderCell::updateArrow()
{
    if (auto arrow = directImageView())
        arrow->setHidden(!m_isSelected || m_emptySection);
}

void QVCategoryV2HeaderCell::openAnimated(bool animated)
{
    turnArrow(gfx::AffineTransform::identity(), animated);
}

void QVCategoryV2HeaderCell::closeAnimated(bool animated)
{
    turnArrow(gfx::AffineTransform::rotation(-std::numbers::pi / 2), animated);
}

void QVCategoryV2HeaderCell::turnArrow(const gfx::AffineTransform& transform, bool animated)
{
    auto arrow = directImageView();
    // An animated turn starts only when none is running. Otherwise, or without animation, the
    // arrow is set directly after all running animations are removed.
    if (animated && !m_isRotating) {
        m_isRotating = true;
        // Each turn increments the counter. A completion clears m_isRotating only while its number
        // is still the latest, so an animation cut short by a later direct set leaves the mark
        // alone.
        auto turn = ++m_turn;
        std::weak_ptr<QVCategoryV2HeaderCell> weak = std::static_pointer_cast<QVCategoryV2HeaderCell>(shared_from_this());
        ui::View::animate(TurnDuration, 0, ui::AnimationOptions::CurveLinear | ui::AnimationOptions::AllowUserInteraction,
            [&] {
                if (arrow)
                    arrow->setTransform(transform);
            },
            [weak, turn](bool) {
                // Only the turn still running ends the mark; a cut-short one has handed it on.
                if (auto self = weak.lock(); self && self->m_turn == turn)
                    self->m_isRotating = false;
            });
        return;
    }
    // Incrementing the counter here makes any pending completion ignore itself.
    ++m_turn;
    layer()->removeAllAnimations();
    if (arrow) {
        arrow->layer()->removeAllAnimations();
        arrow->setTransform(transform);
    }
    m_isRotating = false;
}

void QVCategoryV2HeaderCell::prepareForReuse()
{
    ui::TableViewHeaderFooterView::prepareForReuse();
    // On reuse the selection subscription is dropped, so a recycled header stops following its old
    // section.
    m_selectionBinding->setDisposable(nullptr);
}

void QVCategoryV2HeaderCell::awakeFromNib()
{
    // This applies the unselected colours and the arrow's visibility once the nib's outlets are
    // connected.
    updateColours();
    updateArrow();
}
