/*
 * Looks up and runs a view manager's property setters by name, and turns the colour forms scripts
 * write into gfx::Color values. setProperty returns false for any name no setter was declared for
 * with addProperty.
 */
#include "platform/script/ViewManager.h"

#include <cstdio>

namespace script {

CM_DEFINE_CLASS(ViewManager)

bool ViewManager::setProperty(ui::View& view, const std::string& name, const fnd::Value& value)
{
    // Only names registered through addProperty are found. A name with no setter leaves the view
    // untouched.
    auto found = m_properties.find(name);
    if (found == m_properties.end())
        return false;
    found->second(view, value);
    return true;
}

std::optional<gfx::Color> colorFromScript(const fnd::Value& value)
{
    // An integer goes straight to fromHex, for example 0xff0000. Other value types must be strings
    // to go on.
    if (value.type() == fnd::Value::Type::Integer)
        return gfx::Color::fromHex(std::uint64_t(value.integerValue()));
    auto text = value.asString();
    if (!text)
        return std::nullopt;
    const std::string& t = *text;
    if (t == "transparent")
        return gfx::Color::clear();
    if (t == "white")
        return gfx::Color::white();
    if (t == "black")
        return gfx::Color::black();
    if (t.starts_with("#")) {
        std::string hex = t.substr(1);
        // A three-digit form doubles each digit, so "#abc" becomes "aabbcc" before the length
        // check.
        if (hex.size() == 3)
            hex = { hex[0], hex[0], hex[1], hex[1], hex[2], hex[2] };
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        unsigned long v = 0;
        for (char c : hex) {
            // Digits are case-insensitive. Any other character refuses the whole colour rather
            // than being skipped.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                return std::nullopt;
            v = v * 16 + unsigned(d);
        }
        // Six digits give full opacity: "#ff8000" yields 1, 128/255, 0, 1. With eight digits the
        // last byte is alpha, so "#ff000080" has alpha 128/255.
        if (hex.size() == 6)
            return gfx::Color { double((v >> 16) & 0xff) / 255, double((v >> 8) & 0xff) / 255, double(v & 0xff) / 255, 1 };
        return gfx::Color { double((v >> 24) & 0xff) / 255, double((v >> 16) & 0xff) / 255, double((v >> 8) & 0xff) / 255, double(v & 0xff) / 255 };
    }
    double r = 0, g = 0, b = 0, a = 1;
    // rgba is tried first. The three channels are divided by 255, but alpha is used as written, so
    // 0.5 means half opacity. %lf skips leading spaces, so "rgb(1, 2, 3)" also matches. For rgb,
    // alpha stays 1.
    if (std::sscanf(t.c_str(), "rgba(%lf,%lf,%lf,%lf)", &r, &g, &b, &a) == 4 || std::sscanf(t.c_str(), "rgb(%lf,%lf,%lf)", &r, &g, &b) == 3)
        return gfx::Color { r / 255, g / 255, b / 255, a };
    return std::nullopt;
}

}
