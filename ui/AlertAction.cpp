/*
 * Makes alert buttons; a tap runs the handler, then the delegate if it still exists.
 */
#include "ui/AlertAction.h"

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::optional<std::string> title, ui::AlertActionStyle style, Handler handler)
{
    std::shared_ptr<AlertAction> action(new AlertAction);
    if (title && !title->empty())
        action->m_title = std::move(title);
    action->m_style = style;
    action->m_handler = std::move(handler);
    return action;
}

void AlertAction::onActionTriger()
{
    auto self = shared_from_this();
    if (m_handler) {
        // The handler runs as a copy under a strong self, so both outlive the call even if the
        // handler drops other references.
        auto handler = m_handler;
        handler(self);
    }
    if (auto delegate = m_delegate.lock())
        delegate->onActionActed();
}
