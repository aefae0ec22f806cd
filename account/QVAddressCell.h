#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "ui/QVIBLabel.h"

#include <memory>

// One row of the address list: contact and phone on the first line, the full address under them
// and an image at the row's end. bindViewModel takes a QVAddressViewModel and sets the three texts;
// the list styles the row by its mode.
class QVAddressCell : public QVBaseTableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVAddressCell";
    static constexpr double RowHeight = 100;

    static std::shared_ptr<QVAddressCell> create();

    const std::shared_ptr<QVIBLabel>& contactsLabel() const { return m_contactsLabel; }
    const std::shared_ptr<QVIBLabel>& telLabel() const { return m_telLabel; }
    const std::shared_ptr<QVIBLabel>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<ui::ImageView>& accessImageView() const { return m_accessImageView; }

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    void layoutSubviews() override;

protected:
    QVAddressCell();
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<QVIBLabel> m_contactsLabel;
    std::shared_ptr<QVIBLabel> m_telLabel;
    std::shared_ptr<QVIBLabel> m_addressLabel;
    std::shared_ptr<ui::ImageView> m_accessImageView;
};
