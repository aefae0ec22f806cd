#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/QVIBButton.h"

#include <functional>
#include <memory>
#include <string>

// A two-button popup of the store area: a title over a cancel button (left) and a done button
// (right), centred on the screen with a bounce. A tap on either button closes the popup first,
// then calls its block; a tap on the dimmed background only closes it.
class QVShopCheckingAlertView : public ui::View {
    CM_PROPERTIES(QVShopCheckingAlertView, ui::View,
        (std::string, title, setTitle),
        (std::string, doneTitle, setDoneTitle),
        (std::string, cancelTitle, setCancelTitle));

public:
    using Block = std::function<void()>;

    static constexpr double ButtonWidth = 120;
    static constexpr double ButtonHeight = 38;

    static std::shared_ptr<QVShopCheckingAlertView> initWithFrame(const gfx::Rect& frame, const std::string& title,
        const std::string& doneTitle, const std::string& cancelTitle, Block doneBlock, Block cancelBlock);

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<QVIBButton>& cancelBtn() const { return m_cancelBtn; }
    const std::shared_ptr<QVIBButton>& doneBtn() const { return m_doneBtn; }
    const Block& doneBlock() const { return m_doneBlock; }
    const Block& cancelBlock() const { return m_cancelBlock; }

    void show();
    // Closes the popup that holds the view.
    void dismiss();
    void onDoneBtnClicked();
    void onCancelBtnClicked();

    void layoutSubviews() override;

protected:
    QVShopCheckingAlertView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<QVIBButton> m_cancelBtn;
    std::shared_ptr<QVIBButton> m_doneBtn;
    Block m_doneBlock;
    Block m_cancelBlock;
};
