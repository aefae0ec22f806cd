#pragma once

#include "catalogue/QVProductInfoViewModel.h"
#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/RichLabel.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/QVIBLabel.h"

#include <memory>
#include <optional>
#include <string>

// A favourite goods row (reuse identifier "QVFavoritesRightTableCell"): picture, title,
// supplier, price with its unit, the " 活动商品 " tag for goods of an activity, and either the
// heart (available goods) or, for goods whose activity has ended or that are off the shelf, a
// veil over the picture with the status and a delete button. The heart and the delete button
// run the goods model's favourite Command; the row follows kGoodsCollectStatusChange for its own
// goods (the heart bounces when they are added). Main thread only.
class QVFavoritesRightTableCell : public QVBaseTableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVFavoritesRightTableCell";
    static constexpr double RowHeight = 100;
    static constexpr const char* ActTag = " 活动商品 ";
    static constexpr const char* EndedText = "活动已结束";
    static constexpr const char* OffShelfText = "商品已下架";
    static constexpr const char* InvalidWarning = "该商品已失效";

    // The row as the "Product" storyboard's prototype builds it (awakeFromNib included).
    static std::shared_ptr<QVFavoritesRightTableCell> create(const std::string& reuseIdentifier = ReuseIdentifier);
    ~QVFavoritesRightTableCell() override;

    const std::shared_ptr<QVProductInfoViewModel>& viewModel() const { return m_viewModel; }

    // Outlets.
    std::shared_ptr<ui::ImageView> coverImageView() const { return m_coverImageView.lock(); }
    void setCoverImageView(const std::shared_ptr<ui::ImageView>& v) { m_coverImageView = v; }
    std::shared_ptr<ui::View> maskView() const { return m_maskView.lock(); }
    void setMaskView(const std::shared_ptr<ui::View>& v) { m_maskView = v; }
    std::shared_ptr<ui::Label> statusLab() const { return m_statusLab.lock(); }
    void setStatusLab(const std::shared_ptr<ui::Label>& v) { m_statusLab = v; }
    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& v) { m_titleLab = v; }
    std::shared_ptr<ui::Label> agentLab() const { return m_agentLab.lock(); }
    void setAgentLab(const std::shared_ptr<ui::Label>& v) { m_agentLab = v; }
    std::shared_ptr<QVIBLabel> priceLab() const { return m_priceLab.lock(); }
    void setPriceLab(const std::shared_ptr<QVIBLabel>& v) { m_priceLab = v; }
    std::shared_ptr<ui::Label> unitLab() const { return m_unitLab.lock(); }
    void setUnitLab(const std::shared_ptr<ui::Label>& v) { m_unitLab = v; }
    std::shared_ptr<kit::RichLabel> actTabView() const { return m_actTabView.lock(); }
    // A new tag label shows " 活动商品 " in white on red.
    void setActTabView(const std::shared_ptr<kit::RichLabel>&);
    std::shared_ptr<ui::Button> collectBtn() const { return m_collectBtn.lock(); }
    void setCollectBtn(const std::shared_ptr<ui::Button>& v) { m_collectBtn = v; }
    std::shared_ptr<ui::Button> deleteBtn() const { return m_deleteBtn.lock(); }
    void setDeleteBtn(const std::shared_ptr<ui::Button>& v) { m_deleteBtn = v; }

    // Hides the status, the veil and the tag; starts following kGoodsCollectStatusChange.
    void awakeFromNib();
    // Shows the goods item (a QVProductInfoViewModel; anything else is ignored).
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    // The status text of a goods item: "活动已结束", "商品已下架", or none.
    static std::optional<std::string> statusText(const QVProductInfoViewModel&);
    // The price shown: the discount price when it is above 0 and below the price.
    static double shownPrice(const QVProductInfoViewModel&);

    // The heart: removes goods in favourites, adds others back unless they are no longer valid
    // (then the warning "该商品已失效").
    void onCollectAction();
    // The delete button of unavailable goods: removes them from the favourites.
    void onDeleteAction();

    void prepareForReuse() override;

protected:
    explicit QVFavoritesRightTableCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    void collectStatusChanged(const fnd::Notification&);
    void showHeart(bool collected);
    void bounceHeart();
    void layoutPrice();

    std::shared_ptr<QVProductInfoViewModel> m_viewModel;
    std::weak_ptr<ui::ImageView> m_coverImageView;
    std::weak_ptr<ui::View> m_maskView;
    std::weak_ptr<ui::Label> m_statusLab;
    std::weak_ptr<ui::Label> m_titleLab;
    std::weak_ptr<ui::Label> m_agentLab;
    std::weak_ptr<QVIBLabel> m_priceLab;
    std::weak_ptr<ui::Label> m_unitLab;
    std::weak_ptr<kit::RichLabel> m_actTabView;
    std::weak_ptr<ui::Button> m_collectBtn;
    std::weak_ptr<ui::Button> m_deleteBtn;
    fnd::ObserverToken m_collectObserver { 0 };
    // The enablement bindings of the bound goods; they end at reuse.
    std::shared_ptr<rx::CompositeDisposable> m_bindings;
};
