/*
 * Builds an action through create, the only way to make one, since the constructor is private.
 */
#include "platform/ui/AlertAction.h"

namespace ui {

std::shared_ptr<AlertAction> AlertAction::create(std::string title, AlertActionStyle style, Handler handler)
{
    std::shared_ptr<AlertAction> action(new AlertAction);
    action->m_title = std::move(title);
    action->m_style = style;
    action->m_handler = std::move(handler);
    return action;
}

}
