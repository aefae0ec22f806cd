#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "ui/QVIBLabel.h"

#include <memory>

// A settings row: the title on the left and a value at the row's end, with a spinner in its place
// while the store's approval state is being asked. bindViewModel takes the store's approval model
// (the approval row) or nil (the other rows):
//   nil model: no spinner, no value, disclosure indicator;
//   status nil: spinner; "submit" "审核中"; "failed" "审核失败" in colour 7; "ok" "已审核";
//   "error" "无法获取状态，点击重试"; any other "未审核". Only "failed", "未审核" and the
//   spinner keep the disclosure indicator; the others end 15 points from the edge.
class QVSettingInfoCell : public QVBaseTableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVSettingInfoCell";
    static constexpr double ValueInsetWithoutIndicator = 15;

    static std::shared_ptr<QVSettingInfoCell> create();

    const std::shared_ptr<ui::Label>& settingNameLabel() const { return m_settingNameLabel; }
    const std::shared_ptr<QVIBLabel>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    // The right inset of the value.
    double rightConstraint() const { return m_rightConstraint; }
    void setRightConstraint(double);

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    void layoutSubviews() override;

protected:
    QVSettingInfoCell();
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_settingNameLabel;
    std::shared_ptr<QVIBLabel> m_infoLabel;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicatorView;
    double m_rightConstraint { 0 };
};
