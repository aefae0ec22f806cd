#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A section header or footer with one grey title, 15 points from the left and centred
// vertically. Screens register it under its class name.
class QVNormalTableHezderFooterView : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVNormalTableHezderFooterView, QVBaseTableViewHeaderFooterView,
        (accessor, std::string, sectionTitle, setSectionTitle));

public:
    static constexpr double TitleLeft = 15;

    static std::shared_ptr<QVNormalTableHezderFooterView> create(std::string reuseIdentifier = std::string(staticClassName()));

    std::shared_ptr<ui::Label> headFooterTitleLabel() const { return m_headFooterTitleLabel.lock(); }
    const std::string& sectionTitle() const { return m_sectionTitle; }
    // Also the label's text.
    void setSectionTitle(std::string);

protected:
    explicit QVNormalTableHezderFooterView(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    void makeLabel();

    std::weak_ptr<ui::Label> m_headFooterTitleLabel;
    std::string m_sectionTitle;
};
