/*
 * Builds an activity card's views into a body view, fills them from one activity and keeps the
 * remaining time and the supplier name's width up to date. `build` must run first: it makes the
 * views, keeps weak pointers to them and the two supplier constraints, and starts hearing the time
 * label's text. `checkActExpires` sets that text, the observation passes each new text to the
 * caller, and `timeTextChange` then sizes the supplier name from it. `footerDidLayout` repeats the
 * sizing when the footer's width differs from the one last measured.
 */
#include "home/detail/QVActivityCardParts.h"

#include "home/QVActivityRemainingTime.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <algorithm>

namespace home_detail {

// The observation's callback captures `this`, so it is disposed here to keep it from running on a
// destroyed object.
QVActivityCardParts::~QVActivityCardParts()
{
    if (m_textObservation)
        m_textObservation->dispose();
}

void QVActivityCardParts::build(const std::shared_ptr<ui::View>& body, std::function<void(const std::string&)> timeTextChanged)
{
    // The body clips, so the cover's aspect-fill image stays inside the card.
    body->setBackgroundColor(C0());
    body->setClipsToBounds(true);

    // The footer is made first because the cover's bottom is tied to the footer's top.
    auto footer = ui::View::create();
    footer->setBackgroundColor(C0());
    body->addSubview(footer);
    footer->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.bottom.equalToSuperview();
        m.height.equalTo(FooterHeight);
    });

    auto cover = ui::ImageView::create(gfx::Image::named("PromotePlaceholder"));
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    body->addSubview(cover);
    // Captured by reference because the constraint names `footer`; the cover takes all the height
    // above the footer's 57 points.
    cover->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.top.equalToSuperview();
        m.bottom.equalTo(footer, ui::LayoutAttribute::Top);
    });

    auto title = QVIBLabel::create();
    title->setFontStyle(4);
    title->setFontColorStyle(6);
    footer->addSubview(title);
    title->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.right.equalToSuperview().offset(-10);
        m.top.equalToSuperview().offset(7);
        m.height.equalTo(21);
    });

    auto tag = QVIBLabel::create();
    tag->setFontStyle(1);
    tag->setFontColorStyle(0);
    tag->setBackgroundColor(C8());
    tag->setCornerRadius(2);
    tag->setClipsToBounds(true);
    tag->setTextAlignment(gfx::TextAlignment::Center);
    tag->setText("未绑定");
    footer->addSubview(tag);
    // A fixed 37 x 16 tag, 15 points from the left, so its right edge lies at 52.
    tag->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.bottom.equalToSuperview().offset(-9);
        m.width.equalTo(37);
        m.height.equalTo(16);
    });

    auto agent = QVIBLabel::create();
    agent->setFontStyle(2);
    agent->setFontColorStyle(5);
    footer->addSubview(agent);
    std::shared_ptr<ui::Constraint> spacing;
    std::shared_ptr<ui::Constraint> width;
    // Both constraints are captured so `fill` and `timeTextChange` can change their constants
    // later; the width stays 100 until the first time text is measured.
    agent->makeConstraints([&](ui::ConstraintMaker& m) {
        spacing = m.left.equalTo(tag, ui::LayoutAttribute::Right).offset(TagSpacing).constraint();
        m.centerY.equalTo(tag, ui::LayoutAttribute::CenterY);
        width = m.width.equalTo(100).constraint();
        m.height.equalTo(17);
    });

    auto time = ui::Label::create();
    time->setFont(F2());
    time->setTextColor(C7());
    time->setTextAlignment(gfx::TextAlignment::Right);
    footer->addSubview(time);
    // Without a width constraint the label takes its text's width, right edge 6 points in.
    time->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-6);
        m.centerY.equalTo(tag, ui::LayoutAttribute::CenterY);
    });

    auto clock = ui::ImageView::create();
    footer->addSubview(clock);
    // Tied to the time label's left edge, so the clock moves as the time text grows or shrinks.
    clock->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalTo(time, ui::LayoutAttribute::Left).offset(-1);
        m.centerY.equalTo(tag, ui::LayoutAttribute::CenterY);
        m.width.equalTo(11);
        m.height.equalTo(11);
    });

    // Only weak pointers are kept since `body` holds the views; the constraints are held strongly.
    contentImageView = cover;
    titleLab = title;
    agentLab = agent;
    tagLab = tag;
    timeLab = time;
    timeImgView = clock;
    footerView = footer;
    agentHSpacing = spacing;
    agentWidthCons = width;

    // The time label's text, heard from now on; only a different text counts.
    m_textObservation = time->rx_text().subscribeNext([this, changed = std::move(timeTextChanged)](const std::string& text) {
        // `m_heardTimeText` lets the very first text through even when it is empty and equals the
        // initial `m_lastTimeText`.
        if (m_heardTimeText && text == m_lastTimeText)
            return;
        m_heardTimeText = true;
        m_lastTimeText = text;
        if (changed)
            changed(text);
    });
}

void QVActivityCardParts::fill(const QVPromotionActViewModel& activity)
{
    // An activity without a cover loads an empty address and keeps the placeholder.
    if (auto cover = contentImageView.lock())
        kit::WebImage::sharedManager().setImageWithURL(cover, activity.cover().value_or(std::string()), gfx::Image::named("PromotePlaceholder"));
    auto title = titleLab.lock();
    if (title)
        title->setText(activity.title().value_or(std::string()));
    if (auto agent = agentLab.lock())
        agent->setText(activity.agentName());
    // Bound: the tag hides and the spacing becomes -42, so the name starts at 52 - 42 = 10, in
    // line with the title; unbound it starts at 52 + 5 = 57.
    bool bound = activity.agentBind();
    if (auto tag = tagLab.lock())
        tag->setHidden(bound);
    if (agentHSpacing)
        agentHSpacing->setConstant(bound ? BoundSpacing : TagSpacing);
    if (title)
        title->setFontColorStyle(bound ? 6 : 5);
}

void QVActivityCardParts::checkActExpires(const QVPromotionActViewModel* activity)
{
    // No activity means no end date.
    auto remaining = QVActivityRemainingTime::forEndDate(activity ? activity->endDate() : std::nullopt, fnd::Date::now());
    if (auto time = timeLab.lock()) {
        // Setting the text here is what feeds the observation set up in `build`.
        time->setTextColor(remaining.color);
        time->setText(remaining.text);
    }
    if (auto clock = timeImgView.lock()) {
        // The clock is drawn in the tint; the image is coloured again only when the tint changes.
        if (!m_clockTinted || clock->tintColor() != remaining.color) {
            clock->setTintColor(remaining.color);
            if (auto icon = gfx::Image::named("ActTimeIcon"))
                clock->setImage(icon->tinted(remaining.color));
            m_clockTinted = true;
        }
    }
}

void QVActivityCardParts::timeTextChange(const std::string& text, bool agentBind)
{
    auto footer = footerView.lock();
    auto time = timeLab.lock();
    if (!footer || !time || !agentWidthCons)
        return;
    double w = footer->bounds().width();
    // Kept so `footerDidLayout` can skip layouts that leave the width unchanged.
    m_measuredFooterWidth = w;
    double s = text.empty() ? 0 : gfx::TextLayout::measure(text, time->font()).width;
    // The time text never takes more than the whole footer.
    s = std::min(s, w);
    // Example: footer 345, time text 60 wide: bound 345 - 60 - 26 = 259, unbound 345 - 60 - 76 =
    // 209.
    agentWidthCons->setConstant(w - s - (agentBind ? 26 : 76));
}

}

namespace home_detail {

void QVActivityCardParts::footerDidLayout(bool agentBind)
{
    auto footer = footerView.lock();
    auto time = timeLab.lock();
    // Nothing to redo before any time text was heard; the initial width of -1 makes the first
    // layout after one count as a change.
    if (!footer || !time || !m_heardTimeText || footer->bounds().width() == m_measuredFooterWidth)
        return;
    // Measures the label's current text again with the new footer width.
    timeTextChange(time->text(), agentBind);
}

}
