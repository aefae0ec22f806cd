/*
 * Creates images from encoded bytes, files, named resources or a flat colour, and derives new
 * images by cropping, scaling, tinting or changing alpha. Each Image holds one reference to a
 * premultiplied ARGB32 cairo surface, which its destructor releases; adoptSurface is the single
 * path that checks a surface and takes that reference. Derived images either share the pixels
 * through an extra surface reference (resizableImage, withRenderingMode) or paint into a fresh
 * surface. copyWithSurface passes on only the rendering mode. Named images are kept in a
 * process-wide map guarded by a mutex until purgeNamedCache.
 */
#include "platform/gfx/Image.h"

#include "platform/gfx/ImageCodecs.h"
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace gfx {

namespace {

cairo_surface_t* newSurface(int w, int h)
{
    // Negative sizes become zero; on failure cairo returns an error surface, which is destroyed
    // here so callers need only test for nullptr.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, w), std::max(0, h));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Rounds to the nearest pixel: 10.3 points at scale 2 is 20.6, which gives 21; negative results
// become 0.
int pixelsFor(double points, double scale) { return std::max(0, static_cast<int>(std::lround(points * scale))); }

bool hasPrefix(const std::uint8_t* b, std::size_t n, const char* prefix, std::size_t len, std::size_t at = 0)
{
    // The length test runs first, so a short buffer is never read past its end; `at` lets the WebP
    // check look at offset 8.
    return n >= at + len && std::equal(prefix, prefix + len, reinterpret_cast<const char*>(b) + at);
}

double scaleFromFileName(const std::string& path)
{
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.ends_with("@3x"))
        return 3;
    if (stem.ends_with("@2x"))
        return 2;
    return 1;
}

}

std::uint32_t surfacePixel(cairo_surface_t* surface, int x, int y)
{
    // A null surface or a coordinate outside it yields 0, the same value as a fully transparent
    // pixel.
    if (!surface || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface)
        || y >= cairo_image_surface_get_height(surface))
        return 0;
    // Flushing makes any pending drawing visible in the raw data before it is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Cairo stores each ARGB32 pixel as one native-endian 32-bit word with alpha in the top byte,
    // so reading the word works on either byte order.
    std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride + x * 4);
    std::uint32_t a = p >> 24;
    // Returning early keeps the unpremultiply division from dividing by zero.
    if (a == 0)
        return 0;
    // Rounds c * 255 / a to nearest: with a = 128 and c = 64, (16320 + 64) / 128 = 128. The cap
    // handles components larger than alpha.
    auto unpremultiply = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    std::uint32_t r = unpremultiply((p >> 16) & 0xff), g = unpremultiply((p >> 8) & 0xff), b = unpremultiply(p & 0xff);
    return a << 24 | r << 16 | g << 8 | b;
}

// A NaN scale also fails the > 0 test, so the stored scale is always positive.
Image::Image(Private, cairo_surface_t* surface, double scale) : m_surface(surface), m_scale(scale > 0 ? scale : 1) { }

Image::~Image() { cairo_surface_destroy(m_surface); }

std::shared_ptr<Image> Image::adoptSurface(cairo_surface_t* surface, double scale)
{
    if (!surface)
        return nullptr;
    // Ownership passes in on every path: a rejected surface is destroyed here, so the caller must
    // not touch it after this call.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(Private {}, surface, scale);
}

std::shared_ptr<Image> Image::copyWithSurface(cairo_surface_t* surface, double scale) const
{
    // Only the rendering mode is carried over; cap insets and resizing mode start at their
    // defaults unless the caller sets them afterwards.
    auto image = adoptSurface(surface, scale);
    if (image) {
        image->m_renderingMode = m_renderingMode;
    }
    return image;
}

std::shared_ptr<Image> Image::decode(const void* bytes, std::size_t length, double scale)
{
    auto* b = static_cast<const std::uint8_t*>(bytes);
    if (!b || length == 0)
        return nullptr;
    cairo_surface_t* surface = nullptr;
    // The format is chosen by the leading bytes alone; data matching none of the three leaves
    // surface null and returns nullptr.
    if (hasPrefix(b, length, "\x89PNG\r\n\x1a\n", 8))
        surface = detail::decodePNG(b, length);
    else if (hasPrefix(b, length, "\xff\xd8\xff", 3))
        surface = detail::decodeJPEG(b, length);
    else if (hasPrefix(b, length, "RIFF", 4) && hasPrefix(b, length, "WEBP", 4, 8))
        surface = detail::decodeWebP(b, length);
    return surface ? adoptSurface(surface, scale) : nullptr;
}

std::shared_ptr<Image> Image::decode(const std::vector<std::uint8_t>& bytes, double scale)
{
    return decode(bytes.data(), bytes.size(), scale);
}

std::shared_ptr<Image> Image::fromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    // Reads the whole file into memory before decoding; an empty file then fails in decode.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes, scaleFromFileName(path));
}

namespace {

std::mutex namedLock;
std::map<std::string, std::shared_ptr<Image>> namedCache;

// Names are looked up inside the images folder only: no absolute paths, no "..", no NUL.
bool isSafeImageName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    // Compares whole path components, so "a/../b" is refused while "a..b" is accepted.
    for (auto& part : std::filesystem::path(name))
        if (part == "..")
            return false;
    return true;
}

}

std::shared_ptr<Image> Image::named(const std::string& name)
{
    if (!isSafeImageName(name))
        return nullptr;
    std::filesystem::path folder = std::filesystem::path(fnd::Bundle::mainBundle().resourcePath()) / "images";
    // The key joins the folder and the name, so the same name under a different resource folder
    // gets its own entry.
    std::string key = folder.string() + '\n' + name;
    {
        // The lock covers only the lookup; loading runs unlocked, so two threads may load the same
        // name, and emplace keeps whichever image was stored first.
        std::lock_guard guard(namedLock);
        if (auto it = namedCache.find(key); it != namedCache.end())
            return it->second;
    }
    std::string base = name;
    std::string extension;
    for (const char* ext : { ".png", ".jpg", ".jpeg", ".webp" }) {
        if (base.ends_with(ext)) {
            extension = ext;
            base.resize(base.size() - extension.size());
            break;
        }
    }
    // Without an extension, every suffix is tried with .png before any .jpg, and .jpg before
    // .webp; ".jpeg" is searched only when the name itself ends with it.
    std::vector<std::string> extensions = extension.empty() ? std::vector<std::string> { ".png", ".jpg", ".webp" }
                                                            : std::vector<std::string> { extension };
    std::shared_ptr<Image> image;
    for (auto& ext : extensions) {
        for (const char* suffix : { "@2x", "@3x", "" }) {
            std::filesystem::path candidate = folder / (base + suffix + ext);
            std::error_code ec;
            // The error_code overload turns a missing or unreadable entry into a skip instead of
            // an exception.
            if (!std::filesystem::is_regular_file(candidate, ec))
                continue;
            image = fromFile(candidate.string());
            // A file that exists but fails to decode moves the search on to the next candidate.
            if (image)
                break;
        }
        if (image)
            break;
    }
    // Failures are not cached, so a later call with the same name searches the folder again.
    if (image) {
        std::lock_guard guard(namedLock);
        namedCache.emplace(key, image);
    }
    return image;
}

void Image::purgeNamedCache()
{
    std::lock_guard guard(namedLock);
    // Clearing drops only the cache's references; images still held elsewhere stay alive.
    namedCache.clear();
}

std::shared_ptr<Image> Image::withColor(const Color& color, Size size, double scale)
{
    if (!(scale > 0))
        scale = 1;
    cairo_surface_t* surface = newSurface(pixelsFor(size.width, scale), pixelsFor(size.height, scale));
    if (!surface)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // SOURCE writes the colour, alpha included, straight into each pixel rather than blending it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, scale);
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(m_surface); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(m_surface); }
Size Image::size() const { return { pixelWidth() / m_scale, pixelHeight() / m_scale }; }

std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& caps, ImageResizingMode mode) const
{
    // The new image takes its own reference to the same surface; no pixels are copied.
    auto image = copyWithSurface(cairo_surface_reference(m_surface), m_scale);
    // Negative caps are raised to zero, so isResizable is false when every given inset is zero or
    // negative.
    image->m_capInsets = { std::max(0.0, caps.top), std::max(0.0, caps.left), std::max(0.0, caps.bottom),
        std::max(0.0, caps.right) };
    image->m_resizingMode = mode;
    return image;
}

std::shared_ptr<Image> Image::withRenderingMode(ImageRenderingMode mode) const
{
    // Caps and resizing mode are set here because copyWithSurface carries only the rendering mode.
    auto image = copyWithSurface(cairo_surface_reference(m_surface), m_scale);
    image->m_capInsets = m_capInsets;
    image->m_resizingMode = m_resizingMode;
    image->m_renderingMode = mode;
    return image;
}

std::shared_ptr<Image> Image::cropped(const Rect& pixelRect, double scale) const
{
    // The rectangle is made whole with integral() and clipped to the bitmap; on a 10 x 10 image,
    // (8, 8, 5, 5) becomes (8, 8, 2, 2).
    Rect r = pixelRect.integral().intersection(Rect(0, 0, pixelWidth(), pixelHeight()));
    if (r.isEmpty())
        return nullptr;
    cairo_surface_t* surface = newSurface(static_cast<int>(r.width()), static_cast<int>(r.height()));
    if (!surface)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    // Offsetting the source by the crop origin moves that pixel to 0, 0 of the new surface.
    cairo_set_source_surface(cr, m_surface, -r.x(), -r.y());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The result uses the caller's scale, not this image's.
    return copyWithSurface(surface, scale);
}

namespace {

// Averages blocks of fx x fy pixels (the last row and column of blocks may be partial) into a new
// surface. Premultiplied pixels average correctly as they are. Used before a large reduction,
// which a filtered paint makes slowly.
cairo_surface_t* boxReduced(cairo_surface_t* source, int fx, int fy)
{
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    // Rounds up, so a 10-pixel side reduced by 3 gives 4 blocks, the last one a single pixel wide.
    const int ow = (sw + fx - 1) / fx, oh = (sh + fy - 1) / fy;
    cairo_surface_t* out = newSurface(ow, oh);
    if (!out)
        return nullptr;
    cairo_surface_flush(source);
    const unsigned char* in = cairo_image_surface_get_data(source);
    const int inStride = cairo_image_surface_get_stride(source);
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int outStride = cairo_image_surface_get_stride(out);
    // Rows are summed into one line of channel totals (a plain loop the compiler vectorises),
    // then each block of that line is averaged. Sixteen bits hold the totals of up to 257 rows.
    const std::size_t channels = std::size_t(sw) * 4;
    // The generic lambda is instantiated with 16-bit or 32-bit totals, chosen below by the block
    // height.
    auto reduce = [&](auto zero) {
        using Total = decltype(zero);
        std::vector<Total> line(channels);
        for (int oy = 0; oy < oh; ++oy) {
            std::fill(line.begin(), line.end(), Total(0));
            const int y0 = oy * fy, y1 = std::min(sh, y0 + fy);
            for (int y = y0; y < y1; ++y) {
                const unsigned char* row = in + std::size_t(y) * inStride;
                Total* total = line.data();
                for (std::size_t i = 0; i < channels; ++i)
                    total[i] = Total(total[i] + row[i]);
            }
            unsigned char* target = dst + std::size_t(oy) * outStride;
            const int rows = y1 - y0;
            for (int ox = 0; ox < ow; ++ox) {
                const int x0 = ox * fx, x1 = std::min(sw, x0 + fx);
                std::uint32_t sum[4] = { 0, 0, 0, 0 };
                for (int x = x0; x < x1; ++x)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += line[std::size_t(x) * 4 + std::size_t(k)];
                // Partial blocks at the right and bottom divide by their real pixel count rather
                // than fx * fy.
                const std::uint32_t count = std::uint32_t(rows * (x1 - x0));
                const double inverse = 1.0 / count;
                for (int k = 0; k < 4; ++k)
                    target[ox * 4 + k] = static_cast<unsigned char>(std::min(255.0, (sum[k] + count / 2) * inverse));
            }
        }
    };
    // Blocks taller than 257 rows use 32-bit totals.
    if (fy <= 257)
        reduce(std::uint16_t(0));
    else
        reduce(std::uint32_t(0));
    // The pixels were written directly into memory, so cairo must be told before it reads them.
    cairo_surface_mark_dirty(out);
    return out;
}

}

std::shared_ptr<Image> Image::scaledTo(Size size, double scale) const
{
    if (!(scale > 0))
        scale = 1;
    int w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    cairo_surface_t* surface = newSurface(w, h);
    if (!surface)
        return nullptr;
    // With a zero target or an empty source, the result is a transparent surface of the requested
    // size.
    if (w > 0 && h > 0 && pixelWidth() > 0 && pixelHeight() > 0) {
        // A reduction by two or more on both sides averages whole blocks first, then filters
        // what is left: much faster than filtering the full picture, and as smooth.
        cairo_surface_t* source = m_surface;
        cairo_surface_t* reduced = nullptr;
        // Integer factors: 1000 x 800 to 300 x 200 gives fx 3 and fy 4, a 334 x 200 reduction,
        // then a bilinear scale from 334 to 300. If boxReduced fails, the original is filtered
        // with GOOD.
        const int fx = pixelWidth() / w, fy = pixelHeight() / h;
        if (fx >= 2 && fy >= 2 && (reduced = boxReduced(m_surface, fx, fy)))
            source = reduced;
        const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
        cairo_t* cr = cairo_create(surface);
        // Maps the whole source onto the whole target, so proportions follow the requested size.
        cairo_scale(cr, double(w) / sw, double(h) / sh);
        cairo_set_source_surface(cr, source, 0, 0);
        // PAD repeats edge pixels beyond the border, so filtering near the edges does not fade
        // into transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // After the blocks, what is left is less than a halving, which bilinear sampling handles.
        cairo_pattern_set_filter(cairo_get_source(cr), reduced ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (reduced)
            cairo_surface_destroy(reduced);
    }
    return copyWithSurface(surface, scale);
}

std::shared_ptr<Image> Image::tinted(const Color& color, BlendMode mode) const
{
    cairo_surface_t* surface = newSurface(pixelWidth(), pixelHeight());
    if (!surface)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // This image's alpha serves as coverage for the flat colour; its own colour channels do not
    // reach the result.
    cairo_mask_surface(cr, m_surface, 0, 0);
    cairo_destroy(cr);
    return copyWithSurface(surface, m_scale);
}

std::shared_ptr<Image> Image::withAlpha(double alpha) const
{
    cairo_surface_t* surface = newSurface(pixelWidth(), pixelHeight());
    if (!surface)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    // Painting onto a new transparent surface with a clamped alpha scales every premultiplied
    // channel by that factor.
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    cairo_destroy(cr);
    return copyWithSurface(surface, m_scale);
}

std::vector<std::uint8_t> Image::pngData() const { return detail::encodePNG(m_surface); }

std::vector<std::uint8_t> Image::jpegData(double quality) const
{
    // NaN becomes 1, then the value is clamped and scaled to 0 to 100: 0.856 gives 86, and 0 is
    // raised to 1 below.
    int q = static_cast<int>(std::lround(std::clamp(std::isnan(quality) ? 1.0 : quality, 0.0, 1.0) * 100));
    return detail::encodeJPEG(m_surface, std::max(1, q));
}

bool Image::writePNG(const std::string& path) const
{
    auto bytes = pngData();
    // Nothing is written when encoding produced no bytes.
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state reports both whether the file opened and whether the write succeeded.
    return static_cast<bool>(out);
}

std::uint32_t Image::pixelAt(int x, int y) const { return surfacePixel(m_surface, x, y); }

}
