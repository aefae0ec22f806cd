/*
 * Builds an alert or action sheet controller, keeps its actions in the order added and lays them
 * out in loadView. A dimming full-screen view holds a card with the title, the message and one
 * tappable view per action. Each button's closure holds a weak reference to the controller and the
 * action's index in m_actions, and calls tapAction. tapAction acts at most once, dismisses the
 * controller when something presented it and runs the handler afterwards. actionsInDisplayOrder
 * places the cancel action, both for the layout and for the order of buttonViews.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/detail/TapView.h"

#include <algorithm>

namespace ui {

CM_DEFINE_CLASS(AlertController)

namespace {
constexpr double AlertWidth = 270;
constexpr double ButtonHeight = 44;
constexpr double Padding = 16;
const gfx::Color ButtonBlue { 0, 0.478, 1, 1 };
const gfx::Color DestructiveRed { 1, 0.23, 0.19, 1 };
}

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message, AlertControllerStyle style)
{
    std::shared_ptr<AlertController> alert(new AlertController);
    alert->setTitle(std::move(title));
    alert->m_message = std::move(message);
    alert->m_style = style;
    alert->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    return alert;
}

bool AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    if (!action)
        return false;
    // Only cancel actions are checked for duplicates; any number of default and destructive
    // actions are taken.
    if (action->style() == AlertActionStyle::Cancel) {
        for (auto& existing : m_actions)
            if (existing->style() == AlertActionStyle::Cancel)
                return false;
    }
    m_actions.push_back(std::move(action));
    return true;
}

std::vector<std::shared_ptr<AlertAction>> AlertController::actionsInDisplayOrder() const
{
    std::vector<std::shared_ptr<AlertAction>> order;
    std::shared_ptr<AlertAction> cancel;
    for (auto& action : m_actions) {
        if (action->style() == AlertActionStyle::Cancel)
            cancel = action;
        else
            order.push_back(action);
    }
    // An alert with [OK, Cancel] shows [Cancel, OK], while [A, B, Cancel] shows as added; an
    // action sheet always keeps cancel last.
    if (cancel) {
        // Two buttons side by side in an alert put the cancel button on the left.
        if (m_style == AlertControllerStyle::Alert && order.size() == 1)
            order.insert(order.begin(), cancel);
        else
            order.push_back(cancel);
    }
    return order;
}

bool AlertController::tapAction(std::size_t index, bool animated)
{
    // m_tapped is never cleared, so only the first accepted tap in the controller's life counts,
    // even while the dismissal is still running.
    if (index >= m_actions.size() || m_tapped || !m_actions[index]->isEnabled())
        return false;
    m_tapped = true;
    auto action = m_actions[index];
    auto self = sharedController();
    // Captures the action, not the controller, and hands the action to its own handler.
    auto run = [action] {
        if (action->handler())
            action->handler()(action);
    };
    // With no presenting controller, the handler runs at once instead of after a dismissal.
    if (presentingViewController())
        dismissViewController(animated, run);
    else
        run();
    return true;
}

void AlertController::loadView()
{
    auto screen = Screen::mainScreen().bounds();
    auto view = View::create(screen);
    view->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
    setView(view);

    bool isAlert = m_style == AlertControllerStyle::Alert;
    // An action sheet spans the screen less 10 points on each side; an alert is 270 wide.
    double width = isAlert ? AlertWidth : screen.width() - 20;
    auto card = View::create({ 0, 0, width, 0 });
    card->setBackgroundColor(gfx::Color(0.97, 0.97, 0.97, 1));
    card->layer()->setCornerRadius(isAlert ? 13 : 10);
    card->setClipsToBounds(true);
    view->addSubview(card);

    double y = Padding;
    // Captures y and width by reference; each label that is shown moves y down by its height plus
    // a 4-point gap.
    auto addText = [&](std::shared_ptr<Label>& label, const std::string& text, gfx::Font font) {
        label = Label::create();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setTextColor(isAlert ? gfx::Color::black() : gfx::Color::gray());
        // An empty text still gets a label object, hidden and not added to the card, so
        // titleLabel() and messageLabel() are non-null after loading.
        if (text.empty()) {
            label->setHidden(true);
            return;
        }
        // Measured at the card width less padding on both sides; the 10000-point height limit lets
        // wrapped text take the height it needs.
        auto size = label->sizeThatFits({ width - 2 * Padding, 10000 });
        label->setFrame({ Padding, y, width - 2 * Padding, size.height });
        card->addSubview(label);
        y += size.height + 4;
    };
    addText(m_titleLabel, title(), gfx::Font::systemFontOfSize(17, gfx::FontWeight::Semibold));
    addText(m_messageLabel, m_message, gfx::Font::systemFontOfSize(13));
    // Replacing the last 4-point gap with 12 more points leaves 16 points below the text, matching
    // the top padding.
    if (title().empty() && m_message.empty())
        y = 0;
    else
        y += Padding - 4;

    auto order = actionsInDisplayOrder();
    bool sideBySide = isAlert && order.size() == 2;
    // A tap after the controller has been destroyed finds the weak pointer empty and does nothing.
    std::weak_ptr<fnd::Object> weakSelf = weak_from_this();
    m_buttons.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto action = order[i];
        // tapAction takes the index in m_actions, not the display position: [OK, Cancel] shown as
        // Cancel, OK gives the left button index 1.
        std::size_t index = std::size_t(std::find(m_actions.begin(), m_actions.end(), action) - m_actions.begin());
        auto button = detail::TapView::create({}, [weakSelf, index] {
            if (auto self = std::static_pointer_cast<AlertController>(weakSelf.lock()))
                self->tapAction(index);
        });
        // Side by side at width 270, the two buttons are 135 wide at x 0 and 135; otherwise the
        // buttons stack in 44-point rows.
        if (sideBySide)
            button->setFrame({ i * width / 2, y, width / 2, ButtonHeight });
        else
            button->setFrame({ 0, y + double(i) * ButtonHeight, width, ButtonHeight });
        // A half-point line across the top of each button separates it from what lies above.
        auto line = View::create({ 0, 0, button->frame().width(), 0.5 });
        line->setBackgroundColor(gfx::Color(0, 0, 0, 0.2));
        button->addSubview(line);
        auto label = Label::create(button->bounds());
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setText(action->title());
        bool cancel = action->style() == AlertActionStyle::Cancel;
        label->setFont(gfx::Font::systemFontOfSize(17, cancel ? gfx::FontWeight::Semibold : gfx::FontWeight::Regular));
        label->setTextColor(action->style() == AlertActionStyle::Destructive ? DestructiveRed : ButtonBlue);
        button->addSubview(label);
        // A disabled action still gets a button, dimmed to 0.4, which tapAction refuses.
        if (!action->isEnabled())
            button->setAlpha(0.4);
        card->addSubview(button);
        m_buttons.push_back(button);
    }
    // Side-by-side buttons share one row. For a 20-point title, no message and two buttons: y = 16
    // + 24 + 12 = 52, so the height is 96.
    double buttonsHeight = sideBySide ? ButtonHeight : double(order.size()) * ButtonHeight;
    double height = y + buttonsHeight;
    // The alert card is centred on the screen; the sheet sits 10 points above the bottom edge.
    if (isAlert)
        card->setFrame({ (screen.width() - width) / 2, (screen.height() - height) / 2, width, height });
    else
        card->setFrame({ 10, screen.height() - height - 10, width, height });
}

}
