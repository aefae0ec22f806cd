#pragma once

#include "cart/QVShopCarModels.h"
#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// The section header of an activity's gift list: the badge "满赠" and the rule, told with the
// gift multiple `mutiple` (set before binding; 0 or less reads as not reached).
class QVBaseShopCarActivityHeader : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVBaseShopCarActivityHeader, QVBaseTableViewHeaderFooterView);

public:
    static constexpr const char* BadgeText = "满赠";
    static constexpr const char* FixReachedFormat = "已购满%.0f%@，已获得以下赠品";
    static constexpr const char* FixNotReachedFormat = "购满%d%@可获得以下赠品";
    static constexpr const char* ChoiceReachedFormat = "已购满%.0f%@，可在提交订单后选择%.0f%@赠品";
    static constexpr const char* ChoiceNotReachedFormat = "购满%d%@可选择%d%@商品";

    static std::shared_ptr<QVBaseShopCarActivityHeader> create(std::string reuseIdentifier = std::string(staticClassName()));

    std::shared_ptr<ui::Label> noticeLabel() const { return m_noticeLabel; }
    std::shared_ptr<ui::Label> msgLabel() const { return m_msgLabel; }
    double mutiple() const { return m_mutiple; }
    void setMutiple(double mutiple) { m_mutiple = mutiple; }

    // The message of fixed gifts (type 4) or, for any other kind, of a gift to choose.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;
    std::string giftFixMsg(const QVShopCarActivityViewModel& activity) const;
    std::string giftChoiceMsg(const QVShopCarActivityViewModel& activity) const;

protected:
    explicit QVBaseShopCarActivityHeader(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_noticeLabel;
    std::shared_ptr<ui::Label> m_msgLabel;
    double m_mutiple { 0 };
};
