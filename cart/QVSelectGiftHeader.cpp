/*
 * Builds the section header of the gift chooser: a full-size background, a rounded badge label at
 * the top left, a rounded count label at the bottom right and a multi-line message label filling
 * the space between them. The labels are made once in didCreate and reached only through the
 * accessors. The controller sets their text each time it dequeues the header.
 */
#include "cart/QVSelectGiftHeader.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVSelectGiftHeader)

std::shared_ptr<QVSelectGiftHeader> QVSelectGiftHeader::initWithReuseIdentifier(std::string reuseIdentifier)
{
    // The 375 by 60 frame is only the starting size; the constraints set in didCreate lay the
    // subviews out against whatever size the table gives the header.
    return View::make<QVSelectGiftHeader>({ 0, 0, 375, 60 }, std::move(reuseIdentifier));
}

void QVSelectGiftHeader::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    auto background = ui::View::create();
    background->setBackgroundColor(C9());
    contentView()->addSubview(background);
    // The background is added first, so it sits beneath every label added after it.
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    m_noticeLabel = ui::Label::create();
    m_noticeLabel->setTextColor(C0());
    m_noticeLabel->setBackgroundColor(C8());
    m_noticeLabel->setFont(F2());
    m_noticeLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_noticeLabel->layer()->setCornerRadius(3);
    m_noticeLabel->setClipsToBounds(true);
    contentView()->addSubview(m_noticeLabel);
    m_noticeLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.top.equalToSuperview().offset(6);
        m.size.equalTo(gfx::Size { 34, 18 });
    });

    m_numberLabel = ui::Label::create();
    m_numberLabel->setTextColor(C0());
    m_numberLabel->setBackgroundColor(C7());
    m_numberLabel->setFont(F2());
    m_numberLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_numberLabel->layer()->setCornerRadius(9);
    m_numberLabel->setClipsToBounds(true);
    contentView()->addSubview(m_numberLabel);
    m_numberLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-10);
        m.bottom.equalToSuperview().offset(-6);
        m.size.equalTo(gfx::Size { 54, 18 });
    });

    m_msgLabel = ui::Label::create();
    m_msgLabel->setTextColor(C8());
    m_msgLabel->setFont(F2());
    m_msgLabel->setNumberOfLines(0);
    contentView()->addSubview(m_msgLabel);
    // This label reads m_noticeLabel and m_numberLabel for its constraints, so both must already
    // be in contentView; that is why it is built last.
    m_msgLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.top.equalTo(m_noticeLabel, ui::LayoutAttribute::Bottom).offset(2);
        m.right.equalTo(m_numberLabel, ui::LayoutAttribute::Left).offset(-8);
        // With unlimited lines the message wraps inside the gap: 10 in from the left, 2 below the
        // badge, 8 short of the count label and 2 above the bottom edge.
        m.bottom.equalToSuperview().offset(-2);
    });
}
