/*
 * Lays out a goods row in code; bindViewModel then fills it from a QVProductInfoViewModel and uses
 * the goods' status to choose between the heart and the delete button. Both buttons execute the
 * goods' collectProductCMD, and its enabled signal drives whichever button is visible through
 * bindings that are disposed on rebind, on reuse and in the destructor. A notification observer,
 * registered once in awakeFromNib, updates the heart only for the bound goods, matched by goods id
 * and activity id. Subviews are held weakly; the content view owns them.
 */
#include "catalogue/QVFavoritesRightTableCell.h"

#include "platform/gfx/Image.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/WebImage.h"
#include "platform/foundation/StringUtils.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double CoverSide = 80;
constexpr double ButtonSide = 44;

}

std::shared_ptr<QVFavoritesRightTableCell> QVFavoritesRightTableCell::create(const std::string& reuseIdentifier)
{
    // All widths below derive from these 285 by 100 points.
    auto cell = View::make<QVFavoritesRightTableCell>({ 0, 0, 285, RowHeight }, reuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

QVFavoritesRightTableCell::~QVFavoritesRightTableCell()
{
    // Removing the observer here keeps the notification centre from calling back into a destroyed
    // cell; disposing ends the enabled subscription.
    if (m_collectObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_collectObserver);
    if (m_bindings)
        m_bindings->dispose();
}

void QVFavoritesRightTableCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setSeparatorInset({ 0, 10, 0, 0 });
    auto& content = contentView();
    content->setBackgroundColor(C0());
    const double width = content->bounds().width();
    // With the 80-point picture at x 10, the text column starts at 100; in a 285-point row it is
    // 175 points wide.
    const double textX = 10 + CoverSide + 10;
    const double textWidth = width - textX - 10;

    auto cover = ui::ImageView::create(gfx::Rect { 10, 10, CoverSide, CoverSide });
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    content->addSubview(cover);
    // The veil over unavailable goods, with their status in the middle.
    auto veil = ui::View::create({ 10, 10, CoverSide, CoverSide });
    veil->setBackgroundColor(gfx::Color(0, 0, 0, 0.45));
    content->addSubview(veil);
    // Vertically centred on the picture: (80 - 20) / 2 = 30.
    auto status = ui::Label::create({ 0, (CoverSide - 20) / 2, CoverSide, 20 });
    status->setFont(F2());
    status->setTextColor(C0());
    status->setTextAlignment(gfx::TextAlignment::Center);
    veil->addSubview(status);
    // Sits on the picture's top-left corner; setActTabView later shrinks it to fit its text.
    auto tag = kit::RichLabel::create({ 10, 10, 52, 16 });
    content->addSubview(tag);

    auto title = ui::Label::create({ textX, 8, textWidth, 38 });
    title->setFont(F3());
    title->setTextColor(C6());
    title->setNumberOfLines(2);
    title->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(title);
    auto agent = ui::Label::create({ textX, 48, textWidth, 16 });
    agent->setFont(F2());
    agent->setTextColor(C5());
    agent->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(agent);
    auto price = QVIBLabel::create(gfx::Rect { textX, 70, 60, 20 });
    price->setFontStyle(5);
    price->setFontColorStyle(7);
    content->addSubview(price);
    auto unit = ui::Label::create({ textX + 60, 72, 40, 18 });
    unit->setFont(F2());
    unit->setTextColor(C5());
    content->addSubview(unit);

    // Bottom-right corner: at 285 by 100 it lands at x 239, y 52.
    auto heart = ui::Button::create(ui::ButtonType::Custom, { width - ButtonSide - 2, RowHeight - ButtonSide - 4, ButtonSide, ButtonSide });
    heart->setImage(gfx::Image::named("HeartEmptyIcon_S"));
    heart->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    content->addSubview(heart);
    // Shares the heart's frame; bindViewModel hides one of the two, so only one is ever shown.
    auto remove = ui::Button::create(ui::ButtonType::Custom, heart->frame());
    remove->setImage(gfx::Image::named("favoriteDelete"));
    remove->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    content->addSubview(remove);

    // The targets capture the cell weakly, so the buttons it owns do not keep it alive.
    std::weak_ptr<QVFavoritesRightTableCell> weak = std::static_pointer_cast<QVFavoritesRightTableCell>(sharedView());
    heart->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCollectAction();
    }, ui::ControlEventTouchUpInside);
    remove->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onDeleteAction();
    }, ui::ControlEventTouchUpInside);

    m_coverImageView = cover;
    m_maskView = veil;
    m_statusLab = status;
    // Goes through the setter, which styles the tag as well as storing it.
    setActTabView(tag);
    m_titleLab = title;
    m_agentLab = agent;
    m_priceLab = price;
    m_unitLab = unit;
    m_collectBtn = heart;
    m_deleteBtn = remove;
}

void QVFavoritesRightTableCell::setActTabView(const std::shared_ptr<kit::RichLabel>& tag)
{
    // Passing the current tag again does nothing, so the styling runs once per label; a null tag
    // is stored and left unstyled.
    if (tag == actTabView())
        return;
    m_actTabView = tag;
    if (!tag)
        return;
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFontOfSize(10);
    attributes.color = C0();
    tag->setAttributedText(gfx::AttributedString(ActTag, attributes));
    tag->setBackgroundColor(C7());
    tag->setCornerRadius(2);
    // The red fill reaches 2 points above and below the text.
    tag->setTextInsets({ 2, 0, 2, 0 });
    tag->setNumberOfLines(1);
    // An empty size asks for the natural size; the origin is kept and only the size changes.
    auto size = tag->sizeThatFits({});
    auto frame = tag->frame();
    tag->setFrame({ frame.x(), frame.y(), size.width, size.height });
}

void QVFavoritesRightTableCell::awakeFromNib()
{
    // The casts give the initializer list a single element type; views not yet set are skipped.
    for (auto view : { std::static_pointer_cast<ui::View>(statusLab()), maskView(), std::static_pointer_cast<ui::View>(actTabView()) }) {
        if (view)
            view->setHidden(true);
    }
    // Repeated calls keep the single observer registered first.
    if (m_collectObserver)
        return;
    std::weak_ptr<QVFavoritesRightTableCell> weak = std::static_pointer_cast<QVFavoritesRightTableCell>(sharedView());
    m_collectObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kGoodsCollectStatusChange, {},
        [weak](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->collectStatusChanged(notification);
        });
}

std::optional<std::string> QVFavoritesRightTableCell::statusText(const QVProductInfoViewModel& goods)
{
    // Checked first, so timed-out activity goods read as ended even when off the shelf too; goods
    // with no activity (id below 1) are never "ended".
    if (goods.activityId() >= 1 && goods.isActTimeout())
        return std::string(EndedText);
    if (goods.isGoodInvalid())
        return std::string(OffShelfText);
    return std::nullopt;
}

double QVFavoritesRightTableCell::shownPrice(const QVProductInfoViewModel& goods)
{
    // For example, price 20 with discount 15 shows 15; a discount of 0 or of 25 shows 20.
    if (goods.discountPrice() > 0 && goods.discountPrice() < goods.price())
        return goods.discountPrice();
    return goods.price();
}

void QVFavoritesRightTableCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& model)
{
    auto goods = std::dynamic_pointer_cast<QVProductInfoViewModel>(model);
    // Any other model leaves the previous binding and contents in place.
    if (!goods)
        return;
    // Old bindings are disposed first, so a reused row stops following the previous goods'
    // Command.
    if (m_bindings)
        m_bindings->dispose();
    m_bindings = rx::CompositeDisposable::create();
    m_viewModel = goods;

    if (auto cover = coverImageView())
        kit::WebImage::sharedManager().setImageWithURL(cover, goods->thumb().value_or(""), gfx::Image::named("ProductListPlaceholder"));
    if (auto label = titleLab())
        label->setText(goods->title().value_or(""));
    if (auto label = agentLab())
        label->setText(goods->agentName().value_or(""));
    if (auto label = unitLab()) {
        auto unit = goods->salesUnit().value_or("");
        // An empty sales unit reads "/件"; a unit of "箱" reads "/箱".
        label->setText("/" + (unit.empty() ? std::string("件") : unit));
    }
    if (auto label = priceLab())
        label->setText("¥ " + QVHelper::stringDecimalNum(shownPrice(*goods)));
    // Must follow the price text, since the label is sized to fit it.
    layoutPrice();
    if (auto tag = actTabView())
        tag->setHidden(goods->activityId() == 0);

    auto status = statusText(*goods);
    auto heart = collectBtn();
    auto remove = deleteBtn();
    if (heart)
        heart->setHidden(status.has_value());
    if (remove)
        remove->setHidden(!status.has_value());
    auto command = goods->collectProductCMD();
    // Only the visible button follows the Command's enablement; the hidden one keeps whatever
    // state it had.
    std::weak_ptr<ui::Button> enabledButton = status ? remove : heart;
    m_bindings->add(command->enabled().subscribeNext([enabledButton](bool enabled) {
        if (auto button = enabledButton.lock())
            button->setEnabled(enabled);
    }));
    if (status) {
        if (auto label = statusLab()) {
            label->setText(*status);
            label->setHidden(false);
        }
        if (auto veil = maskView())
            veil->setHidden(false);
        if (auto cover = coverImageView())
            cover->setAlpha(0.8);
    } else {
        if (auto veil = maskView())
            veil->setHidden(true);
        if (auto label = statusLab())
            label->setHidden(true);
        if (auto cover = coverImageView())
            cover->setAlpha(1.0);
        showHeart(goods->isCollected());
    }
}

void QVFavoritesRightTableCell::layoutPrice()
{
    auto price = priceLab();
    auto unit = unitLab();
    if (!price || !unit)
        return;
    auto frame = price->frame();
    // The price label is sized to its text (up to 200 points), rounded up to whole points; a
    // 47.3-point fit becomes 48, and the unit then starts at x 150.
    double width = std::ceil(price->sizeThatFits({ 200, frame.height() }).width);
    price->setFrame({ frame.x(), frame.y(), width, frame.height() });
    auto unitFrame = unit->frame();
    double unitWidth = std::ceil(unit->sizeThatFits({ 100, unitFrame.height() }).width);
    unit->setFrame({ frame.x() + width + 2, unitFrame.y(), unitWidth, unitFrame.height() });
}

void QVFavoritesRightTableCell::prepareForReuse()
{
    QVBaseTableViewCell::prepareForReuse();
    if (m_bindings)
        m_bindings->dispose();
    // Null until the next bindViewModel creates a fresh composite.
    m_bindings.reset();
    if (auto heart = collectBtn()) {
        // Stops a running bounce and resets the scale so it does not carry over to the next goods.
        heart->layer()->removeAllAnimations();
        heart->setTransform(gfx::AffineTransform::identity());
    }
}

void QVFavoritesRightTableCell::showHeart(bool collected)
{
    if (auto heart = collectBtn())
        heart->setImage(gfx::Image::named(collected ? "HeartIcon_S" : "HeartEmptyIcon_S"));
}

void QVFavoritesRightTableCell::bounceHeart()
{
    // Grows to 1.3 times over 0.15 s, then shrinks back over 0.1 s once that finishes; the button
    // is held weakly so a removed row is not kept alive.
    std::weak_ptr<ui::Button> weak = collectBtn();
    ui::View::animate(0.15, 0, ui::AnimationOptions::CurveEaseOut,
        [weak] {
            if (auto heart = weak.lock())
                heart->setTransform(gfx::AffineTransform::scaling(1.3, 1.3));
        },
        [weak](bool) {
            ui::View::animate(0.1, 0, ui::AnimationOptions::CurveEaseIn, [weak] {
                if (auto heart = weak.lock())
                    heart->setTransform(gfx::AffineTransform::identity());
            });
        });
}

void QVFavoritesRightTableCell::collectStatusChanged(const fnd::Notification& notification)
{
    auto status = goodsCollectStatusOf(notification.userInfo);
    // Both ids must match: the same goods under another activity is a different favourite.
    if (!m_viewModel || !status || status->goodsId != m_viewModel->goodsId() || status->activityId != m_viewModel->activityId())
        return;
    auto keepAlive = sharedView();
    bool collected = status->isCollected;
    // The model is written only on a real change, avoiding a redundant property update.
    if (collected != m_viewModel->isCollected())
        m_viewModel->setIsCollected(collected);
    showHeart(collected);
    if (collected)
        bounceHeart();
}

void QVFavoritesRightTableCell::onCollectAction()
{
    auto goods = m_viewModel;
    if (!goods)
        return;
    // Removing needs no validity check; adding is refused for off-shelf goods or an ended
    // activity, whatever the activity id, with a warning banner.
    if (goods->isCollected()) {
        goods->collectProductCMD()->execute(false);
        return;
    }
    if (goods->isGoodInvalid() || goods->isActTimeout()) {
        kit::BannerMessage::showNotification(InvalidWarning, std::nullopt, kit::BannerMessage::Type::Warning);
        return;
    }
    goods->collectProductCMD()->execute(true);
}

void QVFavoritesRightTableCell::onDeleteAction()
{
    // Always removes, whatever the current favourite state.
    if (auto goods = m_viewModel)
        goods->collectProductCMD()->execute(false);
}
