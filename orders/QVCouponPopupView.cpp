/*
 * Shows a popup of coupons: initWithCouponData takes the items of an array value, sizes the frame
 * to the row count, titles it with that count and reloads the table. setupDefaultVars builds the
 * header picture, a close button above the top edge, a stretchable background, the title and the
 * table, all placed by constraints, and makes the popup the table's data source and delegate. Rows
 * are QVCouponPopupTableCell: each builds its views once in didCreate, and setupCell refills their
 * text from one coupon dictionary. showPopup hands the view to kit::Popup; the close button and
 * dismiss take it away again.
 */
#include "orders/QVCouponPopupView.h"

#include "orders/QVCouponPopupTableCell.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Image.h"
#include "platform/kit/Popup.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <algorithm>

CM_DEFINE_CLASS(QVCouponPopupView)
CM_DEFINE_CLASS(QVCouponPopupTableCell)

namespace {

// Side of the square close button and its gap above the popup's top edge.
constexpr double CloseSize = 22;
constexpr double CloseGap = 10;

// The number, when the value is one (a flag is not).
std::optional<double> number(const fnd::Value& value)
{
    // A flag value is refused even when it also reports itself as a number.
    if (!value.isNumber() || value.isBool())
        return std::nullopt;
    return value.doubleValue();
}

// "yyyy.MM.dd" of a "yyyy-MM-dd HH:mm:ss" text moved by `shift` seconds; nullopt when it does not read.
std::optional<std::string> day(const fnd::Value& value, double shift)
{
    auto text = value.asString();
    if (!text)
        return std::nullopt;
    // A text that is missing or does not parse as a date gives nullopt, which blanks the date
    // label.
    auto date = QVHelper::stringToDate(*text);
    if (!date)
        return std::nullopt;
    // With shift -1 an end at "00:00:00" falls on the previous day, so that day is shown as the
    // last one.
    return QVHelper::dateToString(date->dateByAddingTimeInterval(shift), std::string(QVCouponPopupTableCell::DayFormat));
}

}

std::shared_ptr<QVCouponPopupView> QVCouponPopupView::initWithFrame(const gfx::Rect& frame)
{
    auto view = ui::View::make<QVCouponPopupView>(frame);
    // setupDefaultVars calls shared_from_this, so it runs only once make has returned the owning
    // shared pointer.
    view->setupDefaultVars();
    return view;
}

std::shared_ptr<QVCouponPopupView> QVCouponPopupView::initWithCouponData(const fnd::Value& coupons)
{
    std::vector<fnd::Value> items;
    // Data that is not an array gives no rows and a title count of 0.
    if (coupons.isArray())
        items = coupons.items();
    // Height is ChromeHeight plus one RowHeight per coupon, capped at the screen height minus 100;
    // past the cap the rows no longer all fit and the table scrolls.
    const double height = std::min(ChromeHeight + RowHeight * double(items.size()), ui::Screen::mainScreen().bounds().height() - 100);
    auto view = initWithFrame({ 0, 0, Width, height });
    view->m_items = std::move(items);
    view->m_titleLab->setText(fnd::format(TitleFormat, std::uint64_t(view->m_items.size())));
    // The table was wired before m_items were set, so it is reloaded now that they are.
    view->m_tableView->reloadData();
    return view;
}

void QVCouponPopupView::setupDefaultVars()
{
    auto self = std::static_pointer_cast<QVCouponPopupView>(shared_from_this());
    setBackgroundColor(C7());
    layer()->setCornerRadius(10);

    m_headerImgView = ui::ImageView::create(gfx::Image::named("AlertCouponTitle"));
    addSubview(m_headerImgView);
    // A missing picture gives a zero size instead of a null access.
    const gfx::Size headerSize = m_headerImgView->image() ? m_headerImgView->image()->size() : gfx::Size {};
    m_headerImgView->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.top.equalToSuperview().offset(10);
        m.size.equalTo(headerSize);
    });

    m_closeButton = ui::Button::create();
    m_closeButton->setImage(gfx::Image::named("popCloseIcon"));
    addSubview(m_closeButton);
    m_closeButton->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview();
        // The button's bottom sits CloseGap above the popup's top, outside its bounds, which is
        // why pointInside also accepts the button's frame.
        m.bottom.equalTo(self, ui::LayoutAttribute::Top).offset(-CloseGap);
        m.size.equalTo(gfx::Size { CloseSize, CloseSize });
    });
    std::weak_ptr<QVCouponPopupView> weak = self;
    // Captured weakly so the button's handler does not hold the popup.
    m_closeButton->addTarget(weak, [weak](ui::Control&) {
        if (auto popup = weak.lock())
            popup->dismiss();
    }, ui::ControlEventTouchUpInside);

    auto background = gfx::Image::named("AlertCouponBG");
    // Made resizable with cap insets so it can stretch to the popup's height; without the picture
    // the view gets no image.
    m_backgroundImgView = ui::ImageView::create(background ? background->resizableImage({ 24, 0, 25, 0 }) : nullptr);
    addSubview(m_backgroundImgView);
    const double backgroundWidth = background ? background->size().width : Width - 20;
    auto header = m_headerImgView;
    m_backgroundImgView->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.width.equalTo(backgroundWidth);
        m.top.equalTo(header, ui::LayoutAttribute::Bottom).offset(10);
        m.bottom.equalToSuperview().offset(-10);
    });

    m_titleLab = QVIBLabel::create();
    m_titleLab->setTextAlignment(gfx::TextAlignment::Center);
    m_titleLab->setFontColorStyle(6);
    m_titleLab->setFontStyle(2);
    // A single space, the same blank that setupCell writes for a missing field.
    m_titleLab->setText(" ");
    addSubview(m_titleLab);
    auto backgroundView = m_backgroundImgView;
    m_titleLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.top.equalTo(backgroundView, ui::LayoutAttribute::Top).offset(12);
    });

    m_tableView = ui::TableView::create();
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setBackgroundColor(gfx::Color::clear());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
            return QVCouponPopupTableCell::initWithStyle(ui::TableViewCellStyle::Default, identifier);
        },
        std::string(QVCouponPopupTableCell::staticClassName()));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    addSubview(m_tableView);
    auto title = m_titleLab;
    // The table fills the background from under the title to 3 above its bottom, 10 in from each
    // side.
    m_tableView->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(title, ui::LayoutAttribute::Bottom).offset(10);
        m.left.equalTo(backgroundView, ui::LayoutAttribute::Left).offset(10);
        m.right.equalTo(backgroundView, ui::LayoutAttribute::Right).offset(-10);
        m.bottom.equalTo(backgroundView, ui::LayoutAttribute::Bottom).offset(-3);
    });
}

void QVCouponPopupView::showPopup()
{
    // Ends editing in every window so a keyboard is put away before the popup appears.
    for (auto& window : ui::Application::sharedApplication()->windows())
        window->endEditing(true);
    auto self = std::static_pointer_cast<QVCouponPopupView>(shared_from_this());
    kit::Popup::create(self, kit::Popup::ShowType::BounceIn, kit::Popup::DismissType::BounceOut, true, false)->show();
}

void QVCouponPopupView::dismiss()
{
    kit::Popup::dismissPopupForView(std::static_pointer_cast<QVCouponPopupView>(shared_from_this()), true);
}

bool QVCouponPopupView::pointInside(gfx::Point point, const ui::Event* event) const
{
    // Points inside the bounds hit as usual; beyond them only the visible close button's frame
    // does.
    if (ui::View::pointInside(point, event))
        return true;
    return m_closeButton && !m_closeButton->isHidden() && m_closeButton->frame().contains(point);
}

std::shared_ptr<ui::TableViewCell> QVCouponPopupView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVCouponPopupTableCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVCouponPopupTableCell::staticClassName()), indexPath));
    // Only rows with an item are filled; a cell of another class comes back null from the cast.
    if (cell && indexPath.row >= 0 && std::size_t(indexPath.row) < m_items.size())
        cell->setupCell(m_items[std::size_t(indexPath.row)]);
    return cell;
}

std::shared_ptr<QVCouponPopupTableCell> QVCouponPopupTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier)
{
    // Frame Width - 40 wide and RowHeight high, before constraints lay out its content.
    return View::make<QVCouponPopupTableCell>({ 0, 0, QVCouponPopupView::Width - 40, QVCouponPopupView::RowHeight }, style,
        std::move(reuseIdentifier));
}

void QVCouponPopupTableCell::didCreate()
{
    ui::TableViewCell::didCreate();
    // Views are built once per cell; reuse only changes their text through setupCell.
    makeTableCell();
}

void QVCouponPopupTableCell::makeTableCell()
{
    setBackgroundColor(gfx::Color::clear());
    contentView()->setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();

    auto picture = gfx::Image::named("CouponIcon");
    m_bgImageView = ui::ImageView::create(picture);
    content.addSubview(m_bgImageView);
    const double pictureHeight = picture ? picture->size().height : QVCouponPopupView::RowHeight - 10;
    m_bgImageView->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Top, ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.height.equalTo(pictureHeight);
    });
    auto ticket = m_bgImageView;

    m_priceLab = QVIBLabel::create();
    m_priceLab->setTextAlignment(gfx::TextAlignment::Center);
    m_priceLab->setFontColorStyle(7);
    m_priceLab->setFont(gfx::Font::fontWithName(weightFontName(2), 24));
    m_priceLab->setText("¥0");
    content.addSubview(m_priceLab);
    m_priceLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerY.equalTo(ticket, ui::LayoutAttribute::CenterY);
        // The value is centred 43 from the ticket's left, while the text column starts at 96, so
        // the value stays on the left part.
        m.centerX.equalTo(ticket, ui::LayoutAttribute::Left).offset(43);
    });

    // Shared maker for the three text labels, which differ only in colour style.
    auto textLabel = [&](std::int32_t colorStyle) {
        auto label = QVIBLabel::create();
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setFontColorStyle(colorStyle);
        label->setFontStyle(2);
        label->setText(" ");
        content.addSubview(label);
        return label;
    };
    m_titleLab = textLabel(6);
    m_titleLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(ticket, ui::LayoutAttribute::Left).offset(96);
        m.top.equalTo(ticket, ui::LayoutAttribute::Top).offset(15);
    });
    m_descLab = textLabel(5);
    m_descLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(ticket, ui::LayoutAttribute::Left).offset(96);
        m.centerY.equalTo(ticket, ui::LayoutAttribute::CenterY);
    });
    m_dateLab = textLabel(5);
    m_dateLab->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(ticket, ui::LayoutAttribute::Left).offset(96);
        m.bottom.equalTo(ticket, ui::LayoutAttribute::Bottom).offset(-15);
    });
}

void QVCouponPopupTableCell::setupCell(const fnd::Value& coupon)
{
    // Every lookup on a coupon that is not a dictionary returns this empty value, so all its
    // labels go blank.
    static const fnd::Value none;
    auto field = [&](const char* key) -> const fnd::Value& { return coupon.isDictionary() ? coupon[key] : none; };
    // Missing or empty text becomes a single space.
    auto orBlank = [](const std::optional<std::string>& text) { return text && !text->empty() ? *text : std::string(" "); };

    auto minus = number(field("minus"));
    m_priceLab->setText(minus ? fnd::format(PriceFormat, QVHelper::stringDecimalNum(*minus)) : std::string(" "));
    m_titleLab->setText(orBlank(field("couponName").asString()));
    auto full = number(field("full"));
    m_descLab->setText(full ? fnd::format(FullFormat, QVHelper::stringDecimalNum(*full)) : std::string(" "));
    auto first = day(field("startTime"), 0);
    auto last = day(field("endTime"), -1);
    // The period shows only when both ends read; one bad end blanks the whole line.
    m_dateLab->setText(first && last ? fnd::format("%@-%@", *first, *last) : std::string(" "));
}
