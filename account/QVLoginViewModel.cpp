/*
 * Builds the login form model: a validity signal derived from the two fields, and a login command
 * gated by that signal which calls the account service.
 */
#include "account/QVLoginViewModel.h"

#include "net/QVAccountService.h"

CM_DEFINE_CLASS(QVLoginViewModel)

std::shared_ptr<QVLoginViewModel> QVLoginViewModel::create()
{
    auto model = std::shared_ptr<QVLoginViewModel>(new QVLoginViewModel);
    model->setUp();
    return model;
}

void QVLoginViewModel::setUp()
{
    // An unset field and an empty string both count as missing: ("a", "") gives false, and ("a",
    // "b") gives true.
    auto filled = [](const std::optional<std::string>& text) { return text && !text->empty(); };
    m_validLoginSignal = rx::combineLatest(m_username.signal(), m_password.signal())
                             .map([filled](const std::tuple<std::optional<std::string>, std::optional<std::string>>& fields) {
                                 return filled(std::get<0>(fields)) && filled(std::get<1>(fields));
                             })
                             .distinctUntilChanged();

    // shared_from_this needs the model to be owned by a shared_ptr already, which is why create()
    // calls setUp after construction. The command keeps the model only weakly.
    std::weak_ptr<QVLoginViewModel> weak = std::static_pointer_cast<QVLoginViewModel>(shared_from_this());
    m_loginCommand = LoginCommand::create(m_validLoginSignal, [weak](const fnd::Value&) {
        auto self = weak.lock();
        // If the model is already gone, the command gets an empty signal and ends without a value.
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        return QVAccountService::loginWithUsername(self->username().value_or(""), self->password().value_or(""));
    });
}
