#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>
#include <optional>
#include <string>

// The login form: the user name (trimmed by the screen) and the password (as typed), whether
// both are filled in, and the login itself. Main thread only.
class QVLoginViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVLoginViewModel, QVBaseViewModel,
        (accessor, std::optional<std::string>, username, setUsername),
        (accessor, std::optional<std::string>, password, setPassword));

    using LoginCommand = rx::Command<fnd::Value, fnd::Value>;

    static std::shared_ptr<QVLoginViewModel> create();

    std::optional<std::string> username() const { return m_username.get(); }
    void setUsername(std::optional<std::string> value) { m_username.set(std::move(value)); }
    std::optional<std::string> password() const { return m_password.get(); }
    void setPassword(std::optional<std::string> value) { m_password.set(std::move(value)); }

    // YES while both the user name and the password are non-empty; starts with the current
    // answer and sends only changes.
    rx::Signal<bool> validLoginSignal() const { return m_validLoginSignal; }
    // Enabled by validLoginSignal; signs in with the user name and password of the moment
    // (QVAccountService::loginWithUsername). Values: the reply's "data" object.
    const std::shared_ptr<LoginCommand>& loginCommand() const { return m_loginCommand; }

protected:
    QVLoginViewModel() = default;

private:
    void setUp();

    rx::Property<std::optional<std::string>> m_username;
    rx::Property<std::optional<std::string>> m_password;
    rx::Signal<bool> m_validLoginSignal;
    std::shared_ptr<LoginCommand> m_loginCommand;
};
