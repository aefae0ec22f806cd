#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string>

// Below a supplier's bill on the confirm-order screen: the remark field ("写留言", at most 40
// UTF-16 units, typed or pasted) and the bill's total. The remark is written into the bill shown
// at the moment of each change, so a reused footer writes into its current bill.
class QVMakeOrderFooter : public QVBaseTableViewHeaderFooterView, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVMakeOrderFooter, QVBaseTableViewHeaderFooterView);

public:
    static constexpr std::size_t RemarkLimit = 40;
    static constexpr const char* Placeholder = "写留言";

    static std::shared_ptr<QVMakeOrderFooter> initWithReuseIdentifier(std::string reuseIdentifier = std::string(staticClassName()));
    ~QVMakeOrderFooter() override;

    const std::shared_ptr<ui::Label>& agentTotalPriceLabel() const { return m_agentTotalPriceLabel; }
    const std::shared_ptr<ui::TextField>& remarkTextField() const { return m_remarkTextField; }
    // The bill header shown now.
    const std::shared_ptr<QVOrderMainViewModel>& header() const { return m_header; }

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;
    bool shouldChangeCharactersInRange(ui::TextField&, ui::TextRange range, const std::string& replacement) override;

protected:
    explicit QVMakeOrderFooter(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;
    void UI();

private:
    std::shared_ptr<ui::Label> m_agentTotalPriceLabel;
    std::shared_ptr<ui::TextField> m_remarkTextField;
    std::shared_ptr<QVOrderMainViewModel> m_header;
    std::shared_ptr<rx::Disposable> m_textSubscription;
    std::shared_ptr<ui::Constraint> m_totalWidth;
};
