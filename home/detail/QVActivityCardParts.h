#pragma once

#include "catalogue/QVPromotionActViewModel.h"
#include "ui/QVIBLabel.h"

#include "platform/rx/Disposable.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace home_detail {

// The views of an activity card, shared by the home list's card row and the promotion home's:
// the cover over a 57-point footer that holds the title, the supplier's name with its "not
// bound" tag, and the clock with the remaining time. The card is built into a body view that the
// cell places.
class QVActivityCardParts {
public:
    static constexpr double FooterHeight = 57;
    // The supplier name moves onto the tag's place when the tag is hidden.
    static constexpr double TagSpacing = 5;
    static constexpr double BoundSpacing = -42;

    // Builds the card into `body`; `timeTextChanged` hears every new remaining-time text.
    void build(const std::shared_ptr<ui::View>& body, std::function<void(const std::string&)> timeTextChanged);
    ~QVActivityCardParts();

    // Cover (with "PromotePlaceholder"), title, supplier, tag and title colour. The supplier
    // width is worked out again by the caller after the time (a new activity may have the same
    // time text as the last one but another binding, hence another tag).
    void fill(const QVPromotionActViewModel& activity);
    // The remaining-time text and its colour (text and clock) from the end date and now.
    void checkActExpires(const QVPromotionActViewModel* activity);
    // The supplier name's width: the footer's width less the time text's, less 26 (bound) or 76.
    void timeTextChange(const std::string& text, bool agentBind);
    // After a layout pass: a footer whose width changed since the last width was worked out
    // (a card filled before its first layout) gets the supplier width again.
    void footerDidLayout(bool agentBind);

    std::weak_ptr<ui::ImageView> contentImageView;
    std::weak_ptr<QVIBLabel> titleLab;
    std::weak_ptr<QVIBLabel> agentLab;
    std::weak_ptr<QVIBLabel> tagLab;
    std::weak_ptr<ui::Label> timeLab;
    std::weak_ptr<ui::ImageView> timeImgView;
    std::weak_ptr<ui::View> footerView;
    std::shared_ptr<ui::Constraint> agentHSpacing;
    std::shared_ptr<ui::Constraint> agentWidthCons;

private:
    std::shared_ptr<rx::Disposable> m_textObservation;
    std::string m_lastTimeText;
    double m_measuredFooterWidth { -1 };
    bool m_heardTimeText { false };
    bool m_clockTinted { false };
};

}
