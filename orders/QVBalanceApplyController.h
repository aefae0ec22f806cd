#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVBalanceViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "ui/QVSegmentTag.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The cash-out form: the channel ("微信" or "支付宝"), the amount (guarded as it is typed: a plain
// decimal of at most two fraction digits, no leading zero, within the balance) and the receiving
// account. The button checks the form, asks for a confirmation and submits through the shared
// balance model; a success shows "申请成功" and pops back to the balance page. Scene
// "QVBalanceApplyController" of "UserCenter"; the balance page hands over its model.
class QVBalanceApplyController : public QVBaseViewController, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVBalanceApplyController, QVBaseViewController);

public:
    struct Channel {
        const char* title;
        const char* placeholder;
        const char* type;
    };
    static constexpr Channel WeChat { "微信", "请输入您的微信号", "wx" };
    static constexpr Channel Alipay { "支付宝", "请输入您的支付宝账号", "alipay" };
    static constexpr const char* MoneyPlaceholderFormat = "余额%@元(满%@可提现)";
    static constexpr const char* EmptyMoneyMessage = "请输入提现金额";
    static constexpr const char* BelowMinimumFormat = "提现金额不能小于%@";
    static constexpr const char* EmptyAccountMessage = "请输入转账账号";
    static constexpr const char* ConfirmTitle = "确认信息";
    static constexpr const char* ConfirmMessageFormat = "提现金额：%@\n%@账号：%@";
    static constexpr const char* SuccessMessage = "申请成功";

    static std::shared_ptr<QVBalanceApplyController> create();
    ~QVBalanceApplyController() override;

    std::shared_ptr<QVBalanceViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVBalanceViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    const std::shared_ptr<QVSegmentTag>& segmentTag() const { return m_segmentTag; }
    void setSegmentTag(std::shared_ptr<QVSegmentTag> v) { m_segmentTag = std::move(v); }
    const std::shared_ptr<ui::TextField>& moneyField() const { return m_moneyField; }
    void setMoneyField(std::shared_ptr<ui::TextField> v) { m_moneyField = std::move(v); }
    const std::shared_ptr<ui::TextField>& applyChannelField() const { return m_applyChannelField; }
    void setApplyChannelField(std::shared_ptr<ui::TextField> v) { m_applyChannelField = std::move(v); }
    const std::shared_ptr<ui::Button>& applyBtn() const { return m_applyBtn; }
    void setApplyBtn(std::shared_ptr<ui::Button> v) { m_applyBtn = std::move(v); }

    // The channel of a tag index: 0 WeChat, any other Alipay.
    static const Channel& channelAt(std::int64_t index) { return index == 0 ? WeChat : Alipay; }

    // Reads a plain decimal amount: an optional leading "-", digits with at most one point and at
    // least one digit, nothing else (no blanks, exponents, "inf", "nan", hexadecimal or grouping
    // marks), and a finite value. nullopt for anything else.
    struct Amount {
        double value;
        bool negative;
    };
    static std::optional<Amount> scanAmount(std::string_view text);
    // Whether the amount field may hold `text` (the text after the edit) with that balance.
    static bool acceptsAmount(std::string_view text, double balance);

    void viewDidLoad() override;
    // The two channel tags (margin 66, gap 88); the amount field's delegate.
    void UI();
    // The amount field's placeholder follows the balance and the minimum.
    void bindUI();
    // Channel changes, the submit button and the outcome of the cash-out.
    void bindAction();
    void trigger() { }

    // The amount field only: the amount rule.
    bool shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string& replacement) override;

    // The button: the checks in order, each failure a toast; then the confirmation.
    void onApplyBtn();

protected:
    QVBalanceApplyController() { setTitle("余额提现"); }

private:
    std::shared_ptr<QVSegmentTag> m_segmentTag;
    std::shared_ptr<ui::TextField> m_moneyField;
    std::shared_ptr<ui::TextField> m_applyChannelField;
    std::shared_ptr<ui::Button> m_applyBtn;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
