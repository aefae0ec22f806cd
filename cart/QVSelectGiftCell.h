/*
 * Declares the gift row cell. It is both a table cell and its stepper's delegate: the stepper
 * calls onNumberChange, which updates the bound QVOrderFreeProductViewModel and forwards real
 * changes to a QVSelectGiftCellDelegate. Cells are made only through create, which passes the
 * reuse identifier to the protected constructor by View::make. didCreate then builds the subviews
 * that the accessors expose.
 */
#pragma once

#include "cart/QVSelectGiftCellDelegate.h"
#include "core/QVBaseTableViewCell.h"
#include "orders/QVOrderFreeProductViewModel.h"
#include "ui/NumberView.h"
#include "ui/NumberViewDelegate.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// One free good of a choice-gift activity: picture, "[赠品]" title, unit and a stepper from 0 for
// the amount chosen. Reuse identifier: its class name.
class QVSelectGiftCell : public QVBaseTableViewCell, public NumberViewDelegate {
    CM_PROPERTIES(QVSelectGiftCell, QVBaseTableViewCell);

public:
    static constexpr const char* TitleFormat = "[赠品]%@";
    static constexpr const char* PlaceholderImage = "ProductListPlaceholder";

    static std::shared_ptr<QVSelectGiftCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // These accessors return references into the cell, valid only while the cell lives.
    const std::shared_ptr<ui::ImageView>& productView() const { return m_productView; }
    const std::shared_ptr<ui::Label>& productTitleLabel() const { return m_productTitleLabel; }
    const std::shared_ptr<ui::Label>& unitLable() const { return m_unitLable; }
    const std::shared_ptr<NumberView>& numberView() const { return m_numberView; }

    // The model from the last bind, or null if that model was of another kind.
    const std::shared_ptr<QVOrderFreeProductViewModel>& viewModel() const { return m_viewModel; }
    std::shared_ptr<QVSelectGiftCellDelegate> delegate() const { return m_delegate.lock(); }
    // Held weakly, so the cell never keeps its delegate alive.
    void setDelegate(std::weak_ptr<QVSelectGiftCellDelegate> delegate) { m_delegate = std::move(delegate); }

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;
    // selectedAmount = n; the delegate hears of it when it changed.
    void onNumberChange(std::int64_t number) override;

protected:
    // Protected so cells are built only through create. ui::View is a friend so that View::make
    // can call it.
    explicit QVSelectGiftCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::ImageView> m_productView;
    std::shared_ptr<ui::Label> m_productTitleLabel;
    std::shared_ptr<ui::Label> m_unitLable;
    std::shared_ptr<NumberView> m_numberView;
    // Shared with whoever made the model, so changes from the stepper show up in that same object.
    std::shared_ptr<QVOrderFreeProductViewModel> m_viewModel;
    std::weak_ptr<QVSelectGiftCellDelegate> m_delegate;
};
