#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// Above a choice-gift activity in the gift chooser: the badge "满赠", the rule reached and, at the
// bottom right, how many of the granted gifts are chosen.
class QVSelectGiftHeader : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVSelectGiftHeader, QVBaseTableViewHeaderFooterView);

public:
    static std::shared_ptr<QVSelectGiftHeader> initWithReuseIdentifier(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<ui::Label>& noticeLabel() const { return m_noticeLabel; }
    const std::shared_ptr<ui::Label>& msgLabel() const { return m_msgLabel; }
    const std::shared_ptr<ui::Label>& numberLabel() const { return m_numberLabel; }

protected:
    explicit QVSelectGiftHeader(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_noticeLabel;
    std::shared_ptr<ui::Label> m_msgLabel;
    std::shared_ptr<ui::Label> m_numberLabel;
};
