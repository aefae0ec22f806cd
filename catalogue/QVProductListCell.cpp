/*
 * Shows one goods model as a table row and keeps its favourite heart in step with
 * kGoodsCollectStatusChange. didCreate builds the views. awakeFromNib, which loadFromNib calls
 * after create, ties the button to the spinner and registers the status observer, so a cell made
 * by create alone has neither. bindViewModel fills the labels and runs the spinner from the
 * collect command's enabled state. prepareForReuse drops that binding. A heart tap runs the
 * command with the opposite flag, and the resulting post sets and pops the heart.
 */
#include "catalogue/QVProductListCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <atomic>
#include <cfloat>
#include <cmath>

CM_DEFINE_CLASS(QVProductListCell)

namespace {

// Counts every constructed cell and is never decremented, so instancesBuilt reports cells made so
// far, not cells alive.
std::atomic<std::size_t> builtCount { 0 };

}

std::shared_ptr<QVProductListCell> QVProductListCell::create(std::string reuseIdentifier)
{
    // Starts at 375 by 120, the height the layout in didCreate assumes.
    return View::make<QVProductListCell>({ 0, 0, 375, 120 }, std::move(reuseIdentifier));
}

std::shared_ptr<QVProductListCell> QVProductListCell::loadFromNib(std::string reuseIdentifier)
{
    auto cell = create(std::move(reuseIdentifier));
    // Runs the wiring that create leaves out; without it the heart never follows status posts.
    cell->awakeFromNib();
    return cell;
}

std::size_t QVProductListCell::instancesBuilt()
{
    return builtCount.load();
}

QVProductListCell::QVProductListCell(std::string reuseIdentifier)
    : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    ++builtCount;
}

QVProductListCell::~QVProductListCell()
{
    m_lifeBindings->dispose();
    m_commandBinding->dispose();
    // The token is nonzero only after awakeFromNib has registered an observer.
    if (m_collectObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_collectObserver);
}

// The row's layout (120 high): the picture at the left; right of it the title (two lines), the
// supplier tag under it, and at the bottom the price, the unit and the struck-through regular
// price; the heart in the bottom right corner.
void QVProductListCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = contentView();
    content->setBackgroundColor(C0());

    m_coverImageView = ui::ImageView::create();
    m_coverImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_coverImageView->setClipsToBounds(true);
    m_coverImageView->layer()->setBorderWidth(0.5);
    m_coverImageView->layer()->setBorderColor(C3());
    content->addSubview(m_coverImageView);
    m_coverImageView->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(15);
        m.size.equalTo(gfx::Size { 90, 90 });
    });

    m_titleLab = ui::Label::create();
    m_titleLab->setFont(F3());
    m_titleLab->setTextColor(C6());
    m_titleLab->setNumberOfLines(2);
    content->addSubview(m_titleLab);
    m_titleLab->makeConstraints([&](ui::ConstraintMaker& m) {
        // The picture is 90 square at 15,15, so the text column starts at 15 + 90 + 10 = 115.
        m.left.equalTo(m_coverImageView, ui::LayoutAttribute::Right).offset(10);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(12);
        m.height.equalTo(40);
    });

    m_agentLab = ui::Label::create();
    m_agentLab->setFont(F2());
    m_agentLab->setTextColor(C8());
    m_agentLab->setTextAlignment(gfx::TextAlignment::Center);
    m_agentLab->layer()->setBorderWidth(0.5);
    m_agentLab->layer()->setBorderColor(C8());
    m_agentLab->layer()->setCornerRadius(2);
    content->addSubview(m_agentLab);
    m_agentLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_titleLab, ui::LayoutAttribute::Left);
        // An offset of 56 puts the tag 4 below the title's two-line box (12 + 40).
        m.top.equalToSuperview().offset(56);
        m.height.equalTo(18);
    });
    // This is made apart from the other constraints so its handle can be kept. It starts at 0 and
    // bindViewModel sets it from the measured name. If the maker returns no constraint, the tag's
    // width is never changed.
    auto width = m_agentLab->makeConstraints([](ui::ConstraintMaker& m) { m.width.equalTo(0); });
    m_agentWidthCons = width.empty() ? nullptr : width.front();

    m_priceLab = ui::Label::create();
    m_priceLab->setFont(F5());
    m_priceLab->setTextColor(C7());
    content->addSubview(m_priceLab);
    m_priceLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_titleLab, ui::LayoutAttribute::Left);
        m.bottom.equalToSuperview().offset(-15);
        m.height.equalTo(22);
    });

    m_unitLab = ui::Label::create();
    m_unitLab->setFont(F2());
    m_unitLab->setTextColor(C5());
    content->addSubview(m_unitLab);
    m_unitLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_priceLab, ui::LayoutAttribute::Right).offset(1);
        m.bottom.equalTo(m_priceLab, ui::LayoutAttribute::Bottom);
        m.height.equalTo(20);
    });

    m_price2Lab = ui::Label::create();
    m_price2Lab->setFont(gfx::Font::systemFontOfSize(12));
    m_price2Lab->setTextColor(C5());
    content->addSubview(m_price2Lab);
    m_price2Lab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_unitLab, ui::LayoutAttribute::Right).offset(8);
        m.bottom.equalTo(m_priceLab, ui::LayoutAttribute::Bottom);
        m.height.equalTo(20);
    });

    m_collectView = ui::View::create();
    content->addSubview(m_collectView);
    m_collectView->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-5);
        m.bottom.equalToSuperview().offset(-5);
        // A 44-point tap square, 5 in from the bottom right corner, holds the heart and the
        // spinner on top of each other.
        m.size.equalTo(gfx::Size { 44, 44 });
    });

    m_collectBtn = ui::Button::create();
    m_collectBtn->setImage(gfx::Image::named(HeartEmptyImage));
    m_collectView->addSubview(m_collectBtn);
    m_collectBtn->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    std::weak_ptr<QVProductListCell> weak = std::static_pointer_cast<QVProductListCell>(shared_from_this());
    // The weak capture keeps the button's target from holding the cell alive.
    m_collectBtn->addTarget(weak, [weak](ui::Control& sender) {
        if (auto self = weak.lock())
            self->onCollectAction(std::static_pointer_cast<fnd::Object>(sender.sharedView()));
    }, ui::ControlEventTouchUpInside);

    m_collectIndicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    // Stopping hides the spinner, and the awakeFromNib binding then shows the button, so only one
    // of the two is visible.
    m_collectIndicator->setHidesWhenStopped(true);
    m_collectView->addSubview(m_collectIndicator);
    m_collectIndicator->makeConstraints([](ui::ConstraintMaker& m) { m.center.equalToSuperview(); });
}

void QVProductListCell::awakeFromNib()
{
    std::weak_ptr<ui::Button> button = m_collectBtn;
    m_lifeBindings->add(m_collectIndicator->rx_hidden().subscribeNext([button](const bool& hidden) {
        if (auto b = button.lock())
            b->setHidden(!hidden);
    }));
    // A repeated call keeps the first observer, so one post never runs collectStatusChanged twice.
    if (m_collectObserver)
        return;
    std::weak_ptr<QVProductListCell> weak = std::static_pointer_cast<QVProductListCell>(shared_from_this());
    m_collectObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kGoodsCollectStatusChange, {},
        [weak](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->collectStatusChanged(notification);
        });
}

gfx::Size QVProductListCell::safeSizeWithString(const std::string& text, const gfx::Font& font, double maxWidth)
{
    gfx::TextLayoutOptions options;
    options.font = font;
    options.maxWidth = maxWidth;
    options.paragraph.lineBreakMode = gfx::LineBreakMode::WordWrap;
    auto size = gfx::TextLayout(text, options).exactSize();
    // Rounded up to whole points so a label sized to it keeps its full text: a measured 47.2 by
    // 16.7 gives 48 by 17.
    return { std::ceil(size.width), std::ceil(size.height) };
}

void QVProductListCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& model)
{
    // A model of another type clears m_viewModel, so taps and posts are ignored while the labels
    // keep their previous text.
    m_viewModel = std::dynamic_pointer_cast<QVProductInfoViewModel>(model);
    if (!m_viewModel)
        return;
    auto& goods = *m_viewModel;

    auto unit = goods.salesUnit().value_or("");
    // A missing or empty sales unit shows DefaultUnit instead.
    m_unitLab->setText(fnd::format(UnitFormat, unit.empty() ? std::string(DefaultUnit) : unit));
    m_titleLab->setText(goods.title().value_or(""));

    // The supplier tag is measured only when its text changes.
    auto agentName = goods.agentName();
    auto shown = m_agentLab->text();
    // This skips only when a non-empty shown text equals the model's name. A missing or empty name
    // hides the tag and leaves the width constant as it was.
    if (shown.empty() || !agentName || *agentName != shown) {
        bool hidden = !agentName || agentName->empty();
        m_agentLab->setHidden(hidden);
        m_agentLab->setText(agentName.value_or(""));
        if (!hidden && m_agentWidthCons)
            m_agentWidthCons->setConstant(safeSizeWithString(*agentName, m_agentLab->font(), AgentMaxWidth).width + AgentPadding);
    }

    kit::WebImage::sharedManager().setImageWithURL(m_coverImageView, goods.thumb().value_or(""), gfx::Image::named(PlaceholderImage));

    // The heart appears only for bound goods outside an activity: an activityId of 3, or agentBind
    // false, hides it.
    bool collectHidden = goods.activityId() > 0 || !goods.agentBind();
    m_collectView->setHidden(collectHidden);
    if (!collectHidden) {
        std::weak_ptr<ui::ActivityIndicatorView> indicator = m_collectIndicator;
        // setDisposable replaces the previous model's binding. While the command is not enabled
        // the spinner runs, and the awakeFromNib binding hides the button.
        m_commandBinding->setDisposable(goods.collectProductCMD()->enabled().subscribeNext([indicator](const bool& enabled) {
            auto spinner = indicator.lock();
            if (!spinner)
                return;
            if (enabled)
                spinner->stopAnimating();
            else
                spinner->startAnimating();
        }));
        setHeart(goods.isCollected());
    }

    // Unbound goods show no prices. Returning here leaves the remembered prices untouched, so the
    // next bound model is compared with the last prices shown.
    if (!goods.agentBind()) {
        m_priceLab->setHidden(true);
        m_price2Lab->setHidden(true);
        m_unitLab->setHidden(true);
        return;
    }
    m_priceLab->setHidden(false);
    m_price2Lab->setHidden(false);
    m_unitLab->setHidden(false);
    // The labels already show these prices.
    if (price() == goods.price() && discountPrice() == goods.discountPrice() && activityType() == goods.activityType())
        return;
    // The cell's own price, discountPrice and activityType hold what the labels show, for the
    // check above.
    setPrice(goods.price());
    setDiscountPrice(goods.discountPrice());
    setActivityType(goods.activityType());
    std::string regular = fnd::format(PriceFormat, QVHelper::stringDecimalNum(goods.price()));
    // For a special offer at 12.5 regular and 9.9 discount, the price label shows 9.9 and 12.5
    // appears struck through beside it. A discount of 12.5 or more shows no second price.
    if (goods.activityType() == SpecialOffer) {
        m_priceLab->setText(fnd::format(PriceFormat, QVHelper::stringDecimalNum(goods.discountPrice())));
        if (goods.discountPrice() < goods.price()) {
            gfx::TextAttributes struck;
            struck.font = gfx::Font::systemFontOfSize(12);
            struck.strikethrough = true;
            m_price2Lab->setAttributedText(gfx::AttributedString(regular, struck));
        } else {
            // No second price (the label keeps no plain text either).
            m_price2Lab->setAttributedText(std::nullopt);
            if (!m_price2Lab->text().empty())
                m_price2Lab->setText("");
        }
    } else {
        // Any other activity type shows the regular price alone.
        m_priceLab->setText(regular);
        m_price2Lab->setText("");
    }
}

void QVProductListCell::onCollectAction(const std::shared_ptr<fnd::Object>&)
{
    // Toggles the flag: collected goods are removed and any other goods are added. Without a bound
    // model the tap does nothing.
    if (auto goods = m_viewModel)
        goods->collectProductCMD()->execute(!goods->isCollected());
}

void QVProductListCell::prepareForReuse()
{
    QVBaseTableViewCell::prepareForReuse();
    // Stops the spinner following the previous model's command; the status observer stays until
    // the cell is destroyed.
    m_commandBinding->setDisposable(nullptr);
}

void QVProductListCell::collectStatusChanged(const fnd::Notification& notification)
{
    auto status = goodsCollectStatusOf(notification.userInfo);
    auto goods = m_viewModel;
    // Needs a bound model and matching goods and activity ids; failure posts carry neither and
    // stop here.
    if (!goods || !status || status->goodsId != goods->goodsId() || status->activityId != goods->activityId())
        return;
    bool collected = status->isCollected;
    // The model observes the same post, so whichever runs first sets the flag and the other finds
    // it equal.
    if (collected != goods->isCollected())
        goods->setIsCollected(collected);
    // Set every time, so the heart matches even when the model was updated first.
    setHeart(collected);
    // Only collecting pops the heart; removing just swaps the image.
    if (collected)
        pop();
}

void QVProductListCell::setHeart(bool collected)
{
    m_collectBtn->setImage(gfx::Image::named(collected ? HeartImage : HeartEmptyImage));
}

void QVProductListCell::pop()
{
    std::weak_ptr<ui::Button> weak = m_collectBtn;
    // Grows the heart to 1.3 times over 0.15 s, then returns it to normal over 0.1 s; the weak
    // captures keep the animation from holding the button alive.
    ui::View::animate(0.15, 0, ui::AnimationOptions::CurveEaseOut,
        [weak] {
            if (auto button = weak.lock())
                button->setTransform(gfx::AffineTransform::scaling(1.3, 1.3));
        },
        [weak](bool) {
            ui::View::animate(0.1, 0, ui::AnimationOptions::CurveEaseIn, [weak] {
                if (auto button = weak.lock())
                    button->setTransform(gfx::AffineTransform::identity());
            });
        });
}
