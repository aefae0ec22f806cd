#pragma once

#include "catalogue/QVCategoryV2ViewModel.h"
#include "catalogue/QVCollapsableSectionHeaderProtocol.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <cstdint>
#include <memory>

// The header of a parent category on the second category page (nib and reuse identifier
// "QVCategoryV2HeaderCell"). Selected, it is red with a white title and shows the arrow when its
// section has rows; otherwise white with a black title and no arrow. The arrow points down
// while the section is open and a quarter turn anticlockwise while it is closed. A tap on the
// content view goes to the interaction delegate. The nib connects the outlets; contentView is
// the header's coloured background (in place of the platform's own content view).
class QVCategoryV2HeaderCell : public ui::TableViewHeaderFooterView, public QVCollapsableSectionHeaderProtocol {
    CM_PROPERTIES(QVCategoryV2HeaderCell, ui::TableViewHeaderFooterView);

public:
    static constexpr const char* ReuseIdentifier = "QVCategoryV2HeaderCell";
    static constexpr double TurnDuration = 0.2;

    static std::shared_ptr<QVCategoryV2HeaderCell> create(std::string reuseIdentifier = ReuseIdentifier);

    // Outlets. Setting another content view colours it and gives it the tap recogniser; setting
    // another title label colours its text.
    std::shared_ptr<ui::View> contentView() const { return m_contentView.lock(); }
    void setContentView(const std::shared_ptr<ui::View>& view);
    std::shared_ptr<ui::ImageView> directImageView() const { return m_directImageView.lock(); }
    void setDirectImageView(const std::shared_ptr<ui::ImageView>& view);
    std::shared_ptr<ui::Label> sectionTitleLab() const override { return m_sectionTitleLab.lock(); }
    void setSectionTitleLab(std::shared_ptr<ui::Label> label) override;

    std::shared_ptr<QVCollapsableSectionHeaderEventProtocol> interactionDelegate() const override { return m_interactionDelegate.lock(); }
    void setInteractionDelegate(std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> delegate) override
    {
        m_interactionDelegate = std::move(delegate);
    }

    // The section shown: its title, whether it has rows, the arrow (at once) from its open state,
    // and isSelected following the section's until the header is prepared for reuse.
    std::shared_ptr<fnd::Object> sectionModel() const override { return m_sectionModel; }
    void setSectionModel(std::shared_ptr<fnd::Object> model) override;

    bool emptySection() const override { return m_emptySection; }
    void setEmptySection(bool empty) override;
    bool isSelected() const override { return m_isSelected; }
    void setIsSelected(bool selected) override;
    // A turn of the arrow is running.
    bool isRotating() const { return m_isRotating; }

    // The arrow pointing down (open) or turned -90 degrees (closed); animated over 0.2 s unless
    // a turn is running, in which case (as without animation) it jumps to the end.
    void openAnimated(bool animated) override;
    void closeAnimated(bool animated) override;

    void prepareForReuse() override;
    // Runs once the nib has connected the outlets.
    void awakeFromNib();

protected:
    explicit QVCategoryV2HeaderCell(std::string reuseIdentifier)
        : ui::TableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;

private:
    void turnArrow(const gfx::AffineTransform& transform, bool animated);
    void updateColours();
    void updateArrow();

    std::weak_ptr<ui::View> m_contentView;
    std::weak_ptr<ui::ImageView> m_directImageView;
    std::weak_ptr<ui::Label> m_sectionTitleLab;
    std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> m_interactionDelegate;
    std::shared_ptr<fnd::Object> m_sectionModel;
    std::shared_ptr<rx::SerialDisposable> m_selectionBinding = rx::SerialDisposable::create();
    bool m_emptySection { false };
    bool m_isSelected { false };
    bool m_isRotating { false };
    std::uint64_t m_turn { 0 };
};
