#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

// The activity's remark above the product list. Nib "QVProductListHeaderView".
class QVProductListHeaderView : public ui::TableViewHeaderFooterView {
    CM_PROPERTIES(QVProductListHeaderView, ui::TableViewHeaderFooterView);

public:
    static constexpr const char* NibName = "QVProductListHeaderView";

    // An unconnected header (the nib connects tipsLab).
    static std::shared_ptr<QVProductListHeaderView> create(std::string reuseIdentifier = NibName);
    // The nib's header; null when the nib is not registered.
    static std::shared_ptr<QVProductListHeaderView> loadFromNib();

    const std::string& tips() const { return m_tips; }
    // Nothing happens for the text shown already; else it goes into tipsLab.
    void setTips(const std::string&);

    // Outlet; connecting it puts the current tips into it.
    std::shared_ptr<ui::Label> tipsLab() const { return m_tipsLab.lock(); }
    void setTipsLab(const std::shared_ptr<ui::Label>&);

protected:
    explicit QVProductListHeaderView(std::string reuseIdentifier) : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) { }
    friend class ui::View;

private:
    std::string m_tips;
    std::weak_ptr<ui::Label> m_tipsLab;
};
