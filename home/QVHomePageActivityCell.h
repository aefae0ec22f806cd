#pragma once

#include "home/QVHomePageBaseCell.h"
#include "home/QVHomePageCellActivityViewModel.h"
#include "home/detail/QVActivityCardParts.h"

#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/QVIBLabel.h"

#include <memory>
#include <string>

// An activity card in the home list (reuse identifier "QVHomePageActivityCell"): the card body
// 10 points in from the sides, its top space following the row's place in its run of cards, its
// height following its width (cover 600 : 288 over the footer). The remaining time is counted
// down by the screen through checkActExpires.
class QVHomePageActivityCell : public QVHomePageBaseCell {
    CM_PROPERTIES(QVHomePageActivityCell, QVHomePageBaseCell);

public:
    static std::shared_ptr<QVHomePageActivityCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<QVHomePageCellActivityViewModel>& viewModel() const { return m_viewModel; }
    // The same model again only refreshes the time; another fills the card.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    void bindViewModel(const std::shared_ptr<QVHomePageCellActivityViewModel>&);

    // Recomputes the remaining-time text and colour from the activity's end date and now.
    void checkActExpires();
    // Recomputes the supplier name's width for a new time text.
    void timeTextChange(const std::string& text);

    // Outlets.
    std::shared_ptr<ui::View> centerView() const { return m_centerView.lock(); }
    const std::shared_ptr<ui::Constraint>& centerTopSpace() const { return m_centerTopSpace; }
    const std::shared_ptr<ui::Constraint>& centerHeightCons() const { return m_centerHeightCons; }
    std::shared_ptr<ui::ImageView> contentImageView() const { return m_card.contentImageView.lock(); }
    std::shared_ptr<QVIBLabel> titleLab() const { return m_card.titleLab.lock(); }
    std::shared_ptr<QVIBLabel> agentLab() const { return m_card.agentLab.lock(); }
    std::shared_ptr<QVIBLabel> tagLab() const { return m_card.tagLab.lock(); }
    std::shared_ptr<ui::Label> timeLab() const { return m_card.timeLab.lock(); }
    std::shared_ptr<ui::ImageView> timeImgView() const { return m_card.timeImgView.lock(); }
    std::shared_ptr<ui::View> footerView() const { return m_card.footerView.lock(); }
    const std::shared_ptr<ui::Constraint>& agentHSpacing() const { return m_card.agentHSpacing; }
    const std::shared_ptr<ui::Constraint>& agentWidthCons() const { return m_card.agentWidthCons; }

    void layoutSubviews() override;

protected:
    explicit QVHomePageActivityCell(std::string reuseIdentifier) : QVHomePageBaseCell(std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<QVHomePageCellActivityViewModel> m_viewModel;
    home_detail::QVActivityCardParts m_card;
    std::weak_ptr<ui::View> m_centerView;
    std::shared_ptr<ui::Constraint> m_centerTopSpace;
    std::shared_ptr<ui::Constraint> m_centerHeightCons;
    double m_lastCenterWidth { 0 };
};
