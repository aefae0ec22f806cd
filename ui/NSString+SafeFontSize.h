#pragma once

#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"
#include "platform/gfx/Size.h"

#include <string>

// Text measurement. A width or height given as the largest float or more means no limit. A
// measured width is made safe by answering 0 for one that is infinite, not a number, zero or
// below the smallest normal double; heights are answered as measured.

// One line in the font.
gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font&);
// Wrapped inside the size.
gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font&, gfx::Size constrainedToSize);
// Word-wrapped at the width (no height limit); both sides raised to the next whole point.
gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font&, double maxWidth);
// Wrapped at the width with the line break mode (no height limit).
gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font&, double forWidth, gfx::LineBreakMode);
// Inside the size with the line break mode.
gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font&, gfx::Size constrainedToSize, gfx::LineBreakMode);
