/*
 * Builds the layouts of two store forms in code and registers each one as a storyboard scene with
 * a factory for its controller and a loader for its views. The helpers stack full-width rows: row
 * places a white titled row under the view above it by constraints, and rowField, rowChoice and
 * redButton add an input field, an arrowed choice label or the submit button. Each loader builds
 * its views from top to bottom, then hands every field, tap recognizer and kept constraint to the
 * controller through setters. The controller uses them later to fill, read and resize the form.
 * The town or district row starts hidden, with height 0 and spacing 0; the controller gets its top
 * and height constraints so it can open the row.
 */
#include "account/ShopScenes.h"

#include "account/QVShopCheckingController.h"
#include "account/QVShopInfoController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/PlaceHolderTextView.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"
#include "ui/QVIBTextField.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

namespace {

// Height of a one-line row, and of the title, field and choice-label frames, which all span a
// row's full 55 points.
constexpr double RowHeight = 55;
// Width of the title column: inputs start at Inset + TitleWidth = 95 points from the row's left
// edge.
constexpr double TitleWidth = 80;
constexpr double Inset = 15;

// A white row placed under `above` (or at the top of the view), `spacing` points lower; the
// constraint of that spacing is returned through `top`.
std::shared_ptr<ui::View> row(ui::View& view, const std::shared_ptr<ui::View>& above, double spacing, double height,
    const char* title, std::shared_ptr<ui::Constraint>* top = nullptr, std::shared_ptr<ui::Constraint>* heightConstraint = nullptr)
{
    // The frame only seeds bounds(): rowField and rowChoice read this width to size their frames
    // before constraints apply. For example, a 375-wide view gives a 265-wide field, and the
    // flexible-width masks keep it in step afterwards.
    auto r = ui::View::create({ 0, 0, view.bounds().width(), height });
    r->setBackgroundColor(C0());
    // With height 0, the 55-high title label would still draw outside the row; clipping hides the
    // contents of a collapsed row until its height constraint is raised.
    r->setClipsToBounds(true);
    view.addSubview(r);
    r->makeConstraints([&](ui::ConstraintMaker& m) {
        // With no view above, the row hangs from the superview's top; otherwise it hangs from the
        // bottom of that view, which may be a row, a label or the top layout guide.
        auto chain = above ? m.top.equalTo(above, ui::LayoutAttribute::Bottom).offset(spacing) : m.top.equalToSuperview().offset(spacing);
        if (top)
            *top = chain.constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        // Callers that pass height 0 keep this constraint, so they can give the row its real
        // height when it opens.
        auto h = m.height.equalTo(height);
        if (heightConstraint)
            *heightConstraint = h.constraint();
    });
    // The title keeps a fixed 55-point frame whatever the row's height, so in the 80-high address
    // row it fills only the top 55 points.
    auto label = QVIBLabel::create({ Inset, 0, TitleWidth, RowHeight });
    label->setText(title);
    label->setFontStyle(4);
    label->setFontColorStyle(6);
    r->addSubview(label);
    return r;
}

std::shared_ptr<QVIBTextField> rowField(ui::View& r, const char* placeholder)
{
    // On a 375-wide row: x 95, width 375 − 30 − 80 = 265, so the field ends at 360, 15 points
    // short of the right edge.
    auto field = QVIBTextField::create({ Inset + TitleWidth, 0, r.bounds().width() - Inset * 2 - TitleWidth, RowHeight });
    field->setFontStyle(4);
    field->setFontColorStyle(6);
    field->setPlaceholder(std::string(placeholder));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    r.addSubview(field);
    return field;
}

// A label that reads like a field, with an arrow at the right end of the row.
std::shared_ptr<QVIBLabel> rowChoice(ui::View& r)
{
    // The width is 16 less than rowField's, which leaves room for the arrow. On 375: the label
    // runs from 95 to 344 and the 12-wide arrow from 348 to 360.
    auto label = QVIBLabel::create({ Inset + TitleWidth, 0, r.bounds().width() - Inset * 2 - TitleWidth - 16, RowHeight });
    label->setFontStyle(4);
    label->setFontColorStyle(6);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    r.addSubview(label);
    auto arrow = QVIBLabel::create({ r.bounds().width() - Inset - 12, 0, 12, RowHeight });
    arrow->setText("›");
    arrow->setFontStyle(7);
    arrow->setFontColorStyle(4);
    // The flexible left margin keeps the arrow pinned to the row's right end when the width
    // changes.
    arrow->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    r.addSubview(arrow);
    return label;
}

std::shared_ptr<QVIBButton> redButton(ui::View& view, const char* title)
{
    // Only the width matters here; callers fix the position with constraints after this returns.
    auto button = QVIBButton::create({ Inset, 0, view.bounds().width() - Inset * 2, 44 });
    button->setTitle(std::string(title));
    button->setFontStyle(6);
    button->setFontColorNormal(0);
    button->setBackgroundImage(colorToImage(C7()));
    button->setBgHighlightedColorStyle(8);
    button->setBgDisabledColorStyle(4);
    button->setCornerRadius(4);
    view.addSubview(button);
    return button;
}

// The store-details form: name; area and town; address with its notice; contact person,
// telephone and recommender; the submit button.
void loadShopInfoView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast if the scene's controller is not a
    // QVShopInfoController.
    auto& form = dynamic_cast<QVShopInfoController&>(controller);
    view.setBackgroundColor(C1());
    const double width = view.bounds().width();

    // The form starts below what the bars cover.
    auto guide = controller.topLayoutGuide();

    // Kept for the controller: viewTop is the name row's gap under the guide, areaTop the area
    // row's gap, separate the contacts row's gap under the notice, and townTop and townHeight open
    // the town row.
    std::shared_ptr<ui::Constraint> viewTop, areaTop, separate, townTop, townHeight;
    auto nameRow = row(view, guide, 10, RowHeight, "商店名称", &viewTop);
    auto shopName = rowField(*nameRow, "请输入商店名称");
    shopName->setReturnKeyType(ui::ReturnKeyType::Next);

    auto areaRow = row(view, nameRow, 10, RowHeight, "所在区域", &areaTop);
    auto region = rowChoice(*areaRow);
    // Spacing 0, height 0 and hidden: the address row sits 1 point under the area row until the
    // controller raises townHeight and townTop and shows the row.
    auto townRow = row(view, areaRow, 0, 0, "所在街道", &townTop, &townHeight);
    townRow->setHidden(true);
    auto town = rowChoice(*townRow);

    // The address row hangs from the town row even while it is collapsed, so opening the town row
    // pushes the address and everything below it down.
    auto addressRow = row(view, townRow, 1, 80, "详细地址");
    // x 90 and a width 5 larger than a field's give the same right edge as the fields (360 on a
    // 375-wide row); y 10 plus height 64 leaves 6 points at the bottom of the 80-high row.
    auto address = PlaceHolderTextView::create({ Inset + TitleWidth - 5, 10, width - Inset * 2 - TitleWidth + 5, 64 });
    address->setPlaceholder(std::string("请输入街道、门牌号等详细地址"));
    address->setFont(F4());
    address->setTextColor(C6());
    address->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addressRow->addSubview(address);

    // The notice gets no text here; the controller receives it through setTipsLab. It is
    // constrained 6 points below the address row, inset 15 on each side and 40 high.
    auto tips = kit::RichLabel::create({ Inset, 0, width - Inset * 2, 40 });
    view.addSubview(tips);
    tips->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(addressRow, ui::LayoutAttribute::Bottom).offset(6);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(Inset);
        m.height.equalTo(40);
    });

    // This spacing constraint under the notice is handed over as the separate constraint.
    auto contactsRow = row(view, tips, 6, RowHeight, "联系人", &separate);
    auto contacts = rowField(*contactsRow, "请输入联系人姓名");
    // A 1-point gap between white rows lets the view's own background show as a dividing line.
    auto telRow = row(view, contactsRow, 1, RowHeight, "联系电话");
    auto tel = rowField(*telRow, "请输入联系电话");
    tel->setKeyboardType(ui::KeyboardType::PhonePad);
    auto recommendRow = row(view, telRow, 1, RowHeight, "推荐人");
    auto recommendBy = rowField(*recommendRow, "选填");
    recommendBy->setReturnKeyType(ui::ReturnKeyType::Done);

    // Constrained 24 points below the recommender row, inset 15 on each side, 44 high.
    auto done = redButton(view, "提交");
    done->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(recommendRow, ui::LayoutAttribute::Bottom).offset(24);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(Inset);
        m.height.equalTo(44);
    });

    // Taps anywhere on the area and town rows go to these recognizers; no action is attached here,
    // so the controller must attach one through what it receives below.
    auto regionTap = ui::TapGestureRecognizer::create();
    areaRow->addGestureRecognizer(regionTap);
    auto townTap = ui::TapGestureRecognizer::create();
    townRow->addGestureRecognizer(townTap);

    form.setShopNameTF(shopName);
    form.setContactsTF(contacts);
    form.setTelTF(tel);
    form.setRecommendByTF(recommendBy);
    form.setRegionTF(region);
    form.setTownView(townRow);
    form.setTownTF(town);
    form.setAddressTF(address);
    form.setTipsLab(tips);
    form.setDoneBtn(done);
    form.setRegionTaper(regionTap);
    form.setTownTaper(townTap);
    form.setViewTopCons(viewTop);
    form.setAreaCons(areaTop);
    form.setSeparateCons(separate);
    form.setTownHeightCons(townHeight);
    form.setTownTopCons(townTop);
}

// The store-approval form: the refusal notice, the storefront photo, name, area and town, the
// address and the submit button.
void loadShopCheckingView(ui::ViewController& controller, ui::View& view)
{
    // As in the details form, the cast throws std::bad_cast for any other controller class.
    auto& form = dynamic_cast<QVShopCheckingController&>(controller);
    view.setBackgroundColor(C1());
    const double width = view.bounds().width();

    std::shared_ptr<ui::Constraint> noticeHeight, districtTop, districtHeight;
    // The form starts below what the bars cover.
    auto guide = controller.topLayoutGuide();

    // The notice strip starts 0 high under the guide; the controller opens it through
    // noticeHeight, and clipping hides the 30-high error label until then.
    auto notice = ui::View::create({ 0, 0, width, 0 });
    notice->setBackgroundColor(C9());
    notice->setClipsToBounds(true);
    view.addSubview(notice);
    notice->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(guide, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        noticeHeight = m.height.equalTo(0.0).constraint();
    });
    auto errorMsg = QVIBLabel::create({ Inset, 0, width - Inset * 2, 30 });
    errorMsg->setFontStyle(2);
    errorMsg->setFontColorStyle(8);
    errorMsg->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    notice->addSubview(errorMsg);

    // A 170-high row with an empty title: the photo at y 15, 140 high, leaves 15 points below it.
    auto photoRow = row(view, notice, 10, 170, "");
    auto photo = ui::ImageView::create(gfx::Rect { Inset, 15, width - Inset * 2, 140 });
    photo->setBackgroundColor(C2());
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    photo->layer()->setCornerRadius(4);
    photo->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    photoRow->addSubview(photo);
    // The hint and the button copy the photo's frame and are added after it, so the transparent
    // button sits on top and takes taps over both the picture and the text.
    auto hint = QVIBLabel::create(photo->frame());
    hint->setText("+ 点击上传商店门头照片");
    hint->setFontStyle(3);
    hint->setFontColorStyle(5);
    hint->setTextAlignment(gfx::TextAlignment::Center);
    hint->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    photoRow->addSubview(hint);
    auto take = QVIBButton::create(photo->frame());
    take->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    photoRow->addSubview(take);

    auto nameRow = row(view, photoRow, 10, RowHeight, "商店名称");
    auto shopName = rowField(*nameRow, "请输入商店名称");
    shopName->setReturnKeyType(ui::ReturnKeyType::Next);
    auto areaRow = row(view, nameRow, 1, RowHeight, "所在区域");
    // Interaction is off, so the field only shows the chosen area and touches reach the row's tap
    // recognizer; rowChoice adds the arrow at the row's right end.
    auto area = rowField(*areaRow, "请选择省、市、区");
    area->setUserInteractionEnabled(false);
    rowChoice(*areaRow);
    // Collapsed and hidden like the town row of the details form; districtTop and districtHeight
    // let the controller open it.
    auto districtRow = row(view, areaRow, 0, 0, "所在街道", &districtTop, &districtHeight);
    districtRow->setHidden(true);
    auto district = rowField(*districtRow, "请选择街道");
    district->setUserInteractionEnabled(false);
    rowChoice(*districtRow);

    auto addressRow = row(view, districtRow, 1, 80, "详细地址");
    auto address = PlaceHolderTextView::create({ Inset + TitleWidth - 5, 10, width - Inset * 2 - TitleWidth + 5, 64 });
    address->setPlaceholder(std::string("请输入街道、门牌号等详细地址"));
    address->setFont(F4());
    address->setTextColor(C6());
    address->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addressRow->addSubview(address);

    // Constrained 30 points below the address row, inset 15 on each side, 44 high.
    auto upload = redButton(view, "提交审核");
    upload->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(addressRow, ui::LayoutAttribute::Bottom).offset(30);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(Inset);
        m.height.equalTo(44);
    });

    auto areaTap = ui::TapGestureRecognizer::create();
    areaRow->addGestureRecognizer(areaTap);
    auto districtTap = ui::TapGestureRecognizer::create();
    districtRow->addGestureRecognizer(districtTap);

    form.setPhotoView(photo);
    form.setMsgLabel(hint);
    form.setTakePhoto(take);
    form.setUploadBtn(upload);
    form.setNoticeViewConstraint(noticeHeight);
    form.setErrorMsgLabel(errorMsg);
    form.setShopNameTextField(shopName);
    form.setAreaTextField(area);
    form.setDistrictView(districtRow);
    form.setDistrictTextField(district);
    form.setDistrictHeightCons(districtHeight);
    form.setDistrictTopCons(districtTop);
    form.setAddressTextView(address);
    form.setAreaTaper(areaTap);
    form.setDistrictTaper(districtTap);
}

}

// Each scene name is paired, inside its storyboard, with a factory for the controller and the
// loader that builds its views.
void registerShopScenes()
{
    ui::Storyboard::registerScene("Setting", "QVShopInfoController", [] { return QVShopInfoController::create(); }, loadShopInfoView);
    ui::Storyboard::registerScene("UserCenter", "QVShopCheckingController", [] { return QVShopCheckingController::create(); },
        loadShopCheckingView);
}
