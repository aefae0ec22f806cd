/*
 * Maps HTTP statuses and URL-loading codes to readable descriptions and rebuilds the error around
 * one; unknown codes return the error as it is.
 */
#include "net/QVLocalizedHTTPError.h"

#include <optional>
#include <string>

namespace {

std::optional<std::string> descriptionForCode(std::int64_t code)
{
    switch (code) {
    case 400:
        return "400 服务器无法解析请求";
    case 403:
        return "403 服务器拒绝请求";
    case 404:
        return "404 服务器未找到请求页";
    case 500:
    // -1011 is given the same text as HTTP 500.
    case -1011:
        return "500 服务器遇到错误，无法完成请求";
    case 501:
        return "501 服务器不支持所请求的功能";
    case 502:
        return "502 服务器从上游服务器收到一个无效的响应";
    case 503:
        return "503 服务器繁忙";
    case 504:
        return "504 网关超时";
    case -1009:
    case -1005:
        return "网络请求失败，请检查您的网络配置";
    case -1003:
        return "无法找到服务器";
    case -1001:
        return "服务器连接超时";
    default:
        return std::nullopt;
    }
}

}

fnd::Error QVLocalizedHTTPError(const fnd::Error& error, std::int64_t code)
{
    // A zero code falls back to the error's own code, so an error with code -1001 passed with 0
    // still gets the timeout text.
    if (code == 0)
        code = error.code();
    auto description = descriptionForCode(code);
    if (!description)
        return error;
    // The rebuilt error keeps the original code, not the code that chose the description.
    return fnd::Error::make(error.domain(), error.code(), *description, error.localizedFailureReason().value_or("UnknowError"));
}
