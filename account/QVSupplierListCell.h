#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

// A row of the supplier list: the supplier's name and, under it, the date of its last update
// as the server wrote it.
class QVSupplierListCell : public QVBaseTableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVSupplierListCell";
    static constexpr double RowHeight = 68;

    static std::shared_ptr<QVSupplierListCell> create(const std::string& reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    std::shared_ptr<ui::Label> dateLab() const { return m_dateLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& v) { m_titleLab = v; }
    void setDateLab(const std::shared_ptr<ui::Label>& v) { m_dateLab = v; }

    // Setting either also sets its label's text.
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string>);
    const std::optional<std::string>& date() const { return m_date; }
    void setDate(std::optional<std::string>);

    // A supplier from the list reply: "title" and "lastUpdateDate".
    void setupCellData(const fnd::Value& supplier);

protected:
    explicit QVSupplierListCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_titleLab;
    std::weak_ptr<ui::Label> m_dateLab;
    std::optional<std::string> m_title;
    std::optional<std::string> m_date;
};
