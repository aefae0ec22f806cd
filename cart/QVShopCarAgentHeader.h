#pragma once

#include "cart/QVShopCarAgentHeaderDelegate.h"
#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// Above a supplier's rows in the cart: a select button for all its lines and the supplier's name,
// on a white strip below a 10-point grey gap.
class QVShopCarAgentHeader : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVShopCarAgentHeader, QVBaseTableViewHeaderFooterView);

public:
    static std::shared_ptr<QVShopCarAgentHeader> initWithReuseIdentifier(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<ui::Button>& selectedBtn() const { return m_selectedBtn; }
    const std::shared_ptr<ui::Label>& agentNameLabel() const { return m_agentNameLabel; }
    std::shared_ptr<QVShopCarAgentHeaderDelegate> headerDelegate() const { return m_headerDelegate.lock(); }
    void setHeaderDelegate(std::weak_ptr<QVShopCarAgentHeaderDelegate> delegate) { m_headerDelegate = std::move(delegate); }

    // Hands the button to the header delegate.
    void onSelected(const std::shared_ptr<ui::Button>& button);

protected:
    explicit QVShopCarAgentHeader(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Button> m_selectedBtn;
    std::shared_ptr<ui::Label> m_agentNameLabel;
    std::weak_ptr<QVShopCarAgentHeaderDelegate> m_headerDelegate;
};
