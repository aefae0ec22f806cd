/*
 * Builds and drives the remark-and-total footer. didCreate lays out the views through UI() and
 * only then subscribes to the remark field's text, forwarding each change to whichever header
 * m_header holds at that moment. bindViewModel shows a bill's total and remark and re-points
 * m_header. The text-field delegate caps the remark's length, and the destructor ends the
 * subscription.
 */
#include "orders/QVMakeOrderFooter.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <cmath>

CM_DEFINE_CLASS(QVMakeOrderFooter)

std::shared_ptr<QVMakeOrderFooter> QVMakeOrderFooter::initWithReuseIdentifier(std::string reuseIdentifier)
{
    // The initial frame matches the 92-point footer height the confirm-order screen reports;
    // constraints place the content.
    return View::make<QVMakeOrderFooter>({ 0, 0, 375, 92 }, std::move(reuseIdentifier));
}

QVMakeOrderFooter::~QVMakeOrderFooter()
{
    if (m_textSubscription)
        m_textSubscription->dispose();
}

void QVMakeOrderFooter::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    UI();
    // The subscription holds the footer weakly, so the field's signal does not keep its own footer
    // alive.
    std::weak_ptr<QVMakeOrderFooter> weak = std::static_pointer_cast<QVMakeOrderFooter>(shared_from_this());
    m_textSubscription = m_remarkTextField->rac_textSignal().subscribeNext([weak](const std::string& text) {
        auto self = weak.lock();
        if (self && self->m_header)
            self->m_header->setRemark(text);
    });
}

void QVMakeOrderFooter::UI()
{
    auto content = contentView();
    auto background = ui::View::create();
    background->setBackgroundColor(C2());
    content->addSubview(background);
    // The background shows wherever the two strips leave gaps. The remark strip spans 0.5 to 51
    // and the 40-point total strip spans 52 to 92, so a 0.5-point line shows above the remark and
    // a 1-point line between the strips.
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    auto remarkStrip = ui::View::create();
    remarkStrip->setBackgroundColor(C0());
    content->addSubview(remarkStrip);
    remarkStrip->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(0.5);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.height.equalTo(50.5);
    });
    auto box = ui::View::create();
    box->setBackgroundColor(C1());
    box->layer()->setCornerRadius(4);
    box->setClipsToBounds(true);
    remarkStrip->addSubview(box);
    box->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(10);
        m.bottom.equalToSuperview().offset(-10);
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
    });
    m_remarkTextField = ui::TextField::create();
    m_remarkTextField->setFont(gfx::Font::systemFontOfSize(14));
    m_remarkTextField->setPlaceholder(std::string(Placeholder));
    m_remarkTextField->setTintColor(C6());
    // The footer is the field's delegate so that shouldChangeCharactersInRange can refuse edits.
    m_remarkTextField->setDelegate(std::static_pointer_cast<QVMakeOrderFooter>(shared_from_this()));
    box->addSubview(m_remarkTextField);
    m_remarkTextField->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(10);
        m.right.equalToSuperview().offset(-10);
        m.centerY.equalToSuperview();
        m.height.equalTo(24);
    });

    auto totalStrip = ui::View::create();
    totalStrip->setBackgroundColor(C0());
    content->addSubview(totalStrip);
    totalStrip->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(40);
    });
    m_agentTotalPriceLabel = ui::Label::create();
    m_agentTotalPriceLabel->setFont(F3());
    m_agentTotalPriceLabel->setTextColor(C7());
    m_agentTotalPriceLabel->setTextAlignment(gfx::TextAlignment::Right);
    totalStrip->addSubview(m_agentTotalPriceLabel);
    // The width starts at a placeholder 10 and is kept in m_totalWidth so that bindViewModel can
    // resize it to the amount's text.
    std::shared_ptr<ui::Constraint> width;
    m_agentTotalPriceLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview();
        width = m.width.equalTo(10).constraint();
        m.height.equalTo(20);
    });
    m_totalWidth = width;
    auto caption = ui::Label::create();
    caption->setFont(F3());
    caption->setTextColor(C7());
    caption->setText("合计：￥");
    caption->setTextAlignment(gfx::TextAlignment::Right);
    totalStrip->addSubview(caption);
    caption->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalTo(m_agentTotalPriceLabel, ui::LayoutAttribute::Left);
        m.centerY.equalToSuperview();
        m.width.equalTo(80);
        m.height.equalTo(20);
    });
}

void QVMakeOrderFooter::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    auto header = std::dynamic_pointer_cast<QVOrderMainViewModel>(viewModel);
    // Detached first, so showing the new bill's remark does not write into the old one.
    m_header = nullptr;
    m_agentTotalPriceLabel->setText(header ? QVHelper::stringDecimalNum(header->total()) : std::string());
    // The amount is as wide as its text, so that "合计：￥" ends where it begins.
    if (m_totalWidth)
        m_totalWidth->setConstant(std::ceil(m_agentTotalPriceLabel->sizeThatFits({ 200, 20 }).width));
    m_remarkTextField->setText(header ? header->remark().value_or(std::string()) : std::string());
    // Set last: only from here on do text changes write into this header.
    m_header = header;
}

bool QVMakeOrderFooter::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, const std::string& replacement)
{
    // The candidate is the whole text after the edit, counted in UTF-16 units like the field's
    // range, so typing and pasting are checked alike. Example: 38 units plus a 3-unit paste gives
    // 41 and is refused, while deleting one unit from 40 gives 39 and is allowed.
    const std::string candidate = fnd::stringByReplacingUtf16Range(field.text(), range.location, range.length, replacement);
    return fnd::utf16Length(candidate) <= RemarkLimit;
}
