#pragma once

#include "cart/QVShopCarActivityCellDelegate.h"
#include "cart/QVShopCarModels.h"
#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// The header row of a gift activity in the cart: the activity's rule and how far the selected
// lines have got, with a button that opens the activity's gifts. Reuse identifier: its class name.
//
// The cart table sets editState and limitUnits (the cart's whole-case list, which the gift
// multiple counts with) before binding.
class QVShopCarActivityCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVShopCarActivityCell, QVBaseTableViewCell);

public:
    static constexpr const char* EditText = "以下商品参加满赠活动";
    static constexpr const char* NotReachedFormat = "以下商品满%d%@即可获得赠品，";
    static constexpr const char* ShortfallFormat = "还差%@%@!";
    static constexpr const char* ReachedFormat = "以下商品已购满%d%@，已获得赠品";
    static constexpr const char* SameGoodsFormat = "单品每个购满%d%@即赠相同商品%d%@";
    static constexpr const char* ShowGiftsTitle = "查看赠品";
    static constexpr const char* GiftsEarnedTitle = "已得赠品";

    static std::shared_ptr<QVShopCarActivityCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::ImageView> activityTypeIcon() const { return m_activityTypeIcon.lock(); }
    std::shared_ptr<ui::Label> activityTitleLabel() const { return m_activityTitleLabel.lock(); }
    std::shared_ptr<ui::Button> activityDetailBtn() const { return m_activityDetailBtn.lock(); }

    const std::shared_ptr<QVShopCarActivityViewModel>& viewModel() const { return m_viewModel; }
    bool editState() const { return m_editState; }
    void setEditState(bool editState) { m_editState = editState; }
    const QVUnitList& limitUnits() const { return m_limitUnits; }
    void setLimitUnits(QVUnitList units) { m_limitUnits = std::move(units); }
    std::shared_ptr<QVShopCarActivityCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVShopCarActivityCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // In edit mode the plain notice without the button; otherwise the text of the activity's
    // kind: fixed and choice gifts show the condition and the shortfall or "已得赠品", same-goods
    // gifts their rule without the button, any other kind nothing.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;
    // Tells the delegate shopCarActivitydetail with the bound activity.
    void onDetailBtnClicked();

    // The texts of the kinds; the gift texts also set the detail button's title.
    gfx::AttributedString giftSameString();
    gfx::AttributedString giftChoiceString();
    gfx::AttributedString giftFixString();

protected:
    explicit QVShopCarActivityCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    // The fixed and the choice gift read the same.
    gfx::AttributedString giftString();

    std::weak_ptr<ui::ImageView> m_activityTypeIcon;
    std::weak_ptr<ui::Label> m_activityTitleLabel;
    std::weak_ptr<ui::Button> m_activityDetailBtn;
    std::shared_ptr<QVShopCarActivityViewModel> m_viewModel;
    bool m_editState { false };
    QVUnitList m_limitUnits;
    std::weak_ptr<QVShopCarActivityCellDelegate> m_delegate;
};
