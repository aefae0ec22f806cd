#pragma once

#include <optional>
#include <string>

// Validators of form input. Each pattern must match the whole text; an absent text fails.
class QVCheckUtils {
public:
    // One or more 1s, one or more of 3, 5, 7, 8, then exactly nine digits.
    static bool checkTelNumber(const std::optional<std::string>&);
    // 6 to 15 ASCII letters or digits.
    static bool checkPassword(const std::optional<std::string>&);
    // 1 to 20 ASCII letters or characters from U+4E00 to U+9FA5.
    static bool checkUserName(const std::optional<std::string>&);
    // 15 digits, or 17 digits followed by a digit or a capital X.
    static bool checkUserIdCard(const std::optional<std::string>&);
    // Exactly 12 digits.
    static bool checkEmployeeNumber(const std::optional<std::string>&);
    // 1 to 50 ASCII letters or digits.
    static bool checkURL(const std::optional<std::string>&);

    static constexpr const char* TelNumberPattern = "^1+[3578]+\\d{9}";
    static constexpr const char* PasswordPattern = "^[a-zA-Z0-9]{6,15}";
    static constexpr const char* UserNamePattern = "^[a-zA-Z\\u4e00-\\u9fa5]{1,20}";
    static constexpr const char* UserIdCardPattern = "(^[0-9]{15}$)|([0-9]{17}([0-9]|X)$)";
    static constexpr const char* EmployeeNumberPattern = "^[0-9]{12}";
    static constexpr const char* URLPattern = "^[0-9A-Za-z]{1,50}";
};
