#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A row of equal-width title buttons with a red underline under the selected one (the tab
// strip of list screens). A tap on a button selects it and then sends ValueChanged, also when
// it was selected already; setValue selects without an event.
class QVSegmentTag : public ui::Control {
    CM_PROPERTIES(QVSegmentTag, ui::Control,
        (accessor, std::int64_t, value, setValue));

public:
    static constexpr double UnderlineHeight = 2;

    static std::shared_ptr<QVSegmentTag> create(const gfx::Rect& frame = {});

    // Builds one button per title (its tag is its index), `margine` points from both sides and
    // `gap` points apart, all of the same width; a single button keeps its natural width.
    // Selects the first. Called once.
    void makeTags(const std::vector<std::string>& titles, double margine, double gap);
    // The button's title for the normal and the selected state; other indexes are ignored.
    void updateTitle(const std::string& title, std::size_t index);

    std::int64_t value() const { return m_value; }
    // Selects the button with that tag and moves the underline under it; nothing when unchanged.
    void setValue(std::int64_t);

    const std::vector<std::shared_ptr<ui::Button>>& btns() const { return m_btns; }
    std::shared_ptr<ui::View> sig() const { return m_sig.lock(); }

    void layoutSubviews() override;

protected:
    QVSegmentTag() = default;
    friend class ui::View;

private:
    void placeUnderline();
    std::shared_ptr<ui::Button> selectedButton() const;

    std::int64_t m_value { 0 };
    std::vector<std::shared_ptr<ui::Button>> m_btns;
    std::weak_ptr<ui::View> m_sig;
    double m_margine { 0 };
    double m_gap { 0 };
};
