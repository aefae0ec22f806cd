#pragma once

#include "catalogue/QVCollapsableSectionHeaderProtocol.h"
#include "catalogue/QVFilterSeriesModel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

// The header of one series in the filter panel (nib "QVFilterSeriesHeaderView"): the series'
// name, and an arrow that points up while the section is open and down while it is closed, or,
// for a series without specs, the empty mark instead of the arrow. A tap anywhere on
// contentView tells the interaction delegate.
class QVFilterSeriesHeaderView : public ui::TableViewHeaderFooterView, public QVCollapsableSectionHeaderProtocol {
public:
    static constexpr const char* NibName = "QVFilterSeriesHeaderView";
    static constexpr double Height = 44;
    static constexpr double TurnDuration = 0.2;

    // A bare header (no outlets); the nib's builder fills it.
    static std::shared_ptr<QVFilterSeriesHeaderView> create(const std::string& reuseIdentifier = NibName);
    // Registers the nib "QVFilterSeriesHeaderView": a header with its four outlets.
    static void registerNib();

    // Outlets. Setting contentView adds the tap recogniser to it.
    std::shared_ptr<ui::View> contentView() const { return m_contentView.lock(); }
    void setContentView(const std::shared_ptr<ui::View>&);
    std::shared_ptr<ui::Label> sectionTitleLab() const override { return m_sectionTitleLab.lock(); }
    void setSectionTitleLab(std::shared_ptr<ui::Label> v) override { m_sectionTitleLab = v; }
    std::shared_ptr<ui::ImageView> directImageView() const { return m_directImageView.lock(); }
    void setDirectImageView(const std::shared_ptr<ui::ImageView>& v) { m_directImageView = v; }
    std::shared_ptr<ui::ImageView> emptyImageView() const { return m_emptyImageView.lock(); }
    void setEmptyImageView(const std::shared_ptr<ui::ImageView>& v) { m_emptyImageView = v; }

    std::shared_ptr<QVCollapsableSectionHeaderEventProtocol> interactionDelegate() const override { return m_interactionDelegate.lock(); }
    void setInteractionDelegate(std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> d) override { m_interactionDelegate = std::move(d); }

    // The series shown: its title, its selection, whether it is empty, and the arrow for its
    // open state (without animation).
    std::shared_ptr<fnd::Object> sectionModel() const override { return m_sectionModel; }
    void setSectionModel(std::shared_ptr<fnd::Object>) override;

    // An empty series shows the empty mark, another the arrow.
    bool emptySection() const override { return m_emptySection; }
    void setEmptySection(bool) override;
    // Copied from the series; changes nothing of the look.
    bool isSelected() const override { return m_isSelected; }
    void setIsSelected(bool v) override { m_isSelected = v; }
    // An arrow turn is running.
    bool isRotating() const { return m_isRotating; }

    // Turns the arrow to its open (up) or closed (down) position: over 0.2 s, linear, when
    // animated and no turn runs; otherwise at once, ending any running turn.
    void openAnimated(bool animated) override;
    void closeAnimated(bool animated) override;

    void setupDefaultValues() { }
    void awakeFromNib() { setupDefaultValues(); }
    void onTapAction();

protected:
    explicit QVFilterSeriesHeaderView(std::string reuseIdentifier);
    friend class ui::View;

private:
    void turnArrow(double angle, bool animated);

    std::weak_ptr<ui::View> m_contentView;
    std::weak_ptr<ui::Label> m_sectionTitleLab;
    std::weak_ptr<ui::ImageView> m_directImageView;
    std::weak_ptr<ui::ImageView> m_emptyImageView;
    std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> m_interactionDelegate;
    std::shared_ptr<fnd::Object> m_sectionModel;
    bool m_emptySection { false };
    bool m_isSelected { false };
    bool m_isRotating { false };
};
