#pragma once

#include "catalogue/QVPromotionActViewModel.h"
#include "home/detail/QVActivityCardParts.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "ui/QVIBLabel.h"

#include <memory>
#include <string>

// An activity card in the promotion home (reuse identifier "QVPromoteTableCell"): the card 10
// points in from the sides and below the row above, the cover (600 : 288) over a 57-point footer
// with the title, the supplier (tagged while the store is not bound to it) and the remaining
// time, which the screen counts down through checkActExpires. Row height for a table width w:
// (w - 20) / 600 x 288 + 57 + 10.
class QVPromoteTableCell : public ui::TableViewCell {
    CM_PROPERTIES(QVPromoteTableCell, ui::TableViewCell);

public:
    static std::shared_ptr<QVPromoteTableCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<QVPromotionActViewModel>& viewModel() const { return m_viewModel; }
    // The same model again only refreshes the time; another fills the card (cover with
    // "PromotePlaceholder", title, supplier, tag, time).
    void setViewModel(const std::shared_ptr<QVPromotionActViewModel>&);

    // Recomputes the remaining-time text and colour from the activity's end date and now.
    void checkActExpires();
    // Recomputes the supplier name's width for a new time text.
    void timeTextChange(const std::string& text);

    // Outlets.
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
    explicit QVPromoteTableCell(std::string reuseIdentifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    bool agentBind() const { return m_viewModel && m_viewModel->agentBind(); }

    std::shared_ptr<QVPromotionActViewModel> m_viewModel;
    home_detail::QVActivityCardParts m_card;
};
