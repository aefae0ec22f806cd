#pragma once

#include "cart/QVShopCarModels.h"
#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// Below a supplier's rows in the cart: the subtotal of its selected lines and, when the supplier
// has a delivery condition, the badge "配送条件" with the condition, whose figure is red while the
// selection falls short of it.
class QVShopCarAgentInfoFooter : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVShopCarAgentInfoFooter, QVBaseTableViewHeaderFooterView);

public:
    static constexpr const char* SubtotalFormat = "小计:￥%@";
    static constexpr const char* BadgeText = "配送条件";

    // Builds the footer (UI).
    static std::shared_ptr<QVShopCarAgentInfoFooter> initWithReuseIdentifier(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<ui::Label>& priceLabel() const { return m_priceLabel; }
    const std::shared_ptr<ui::Label>& limitLabel() const { return m_limitLabel; }
    const std::shared_ptr<ui::Label>& limitNoticeLabel() const { return m_limitNoticeLabel; }

    // The supplier and the cart's whole-case list (which units count as cases for a quantity
    // condition).
    void bindViewModel(const std::shared_ptr<QVShopCarAgentViewModel>& agent, const QVUnitList& limitUnits);

protected:
    explicit QVShopCarAgentInfoFooter(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;
    void UI();

private:
    std::shared_ptr<ui::Label> m_priceLabel;
    std::shared_ptr<ui::Label> m_limitLabel;
    std::shared_ptr<ui::Label> m_limitNoticeLabel;
};
