/*
 * Decodes PNG, JPEG and WebP bytes into premultiplied ARGB32 cairo surfaces and encodes such
 * surfaces as PNG or JPEG. Each decoder reads the declared dimensions and checks them with
 * acceptableSize before allocating any pixels. The libjpeg paths install an error handler that
 * longjmps back to a setjmp in the calling function, which then destroys the codec object and
 * reports failure. Pixel byte order is chosen at run time by inspecting the first byte of an
 * unsigned 1. Failures give a null surface or an empty vector; the caller owns any surface
 * returned.
 */
#include "platform/gfx/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <webp/decode.h>

namespace gfx::detail {

namespace {

// Larger images are refused rather than allocated (about 400 MB of pixels).
constexpr long maxPixels = 100L * 1000 * 1000;

// With each side at most 32767, the product fits even a 32-bit long; 20000 x 6000 = 120,000,000 is
// still refused by the pixel limit.
bool acceptableSize(long w, long h) { return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= maxPixels; }

// A position in an in-memory buffer that cairo's PNG reader consumes through readFromCursor.
struct ReadCursor {
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t offset;
};

cairo_status_t readFromCursor(void* closure, unsigned char* data, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    // offset never exceeds length, so the subtraction cannot wrap; a request past the end fails
    // instead of copying a partial chunk.
    if (cursor->length - cursor->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    // Each chunk from cairo's PNG writer is appended in order.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}

cairo_surface_t* decodePNG(const std::uint8_t* bytes, std::size_t length)
{
    // The size comes from the header chunk, which must come first: a few bytes of compressed
    // pixels can claim a picture far too large to allocate.
    static constexpr std::uint8_t header[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    // The 16 fixed bytes must be followed by at least 8 more for the width and height read next.
    if (length < sizeof header + 8 || std::memcmp(bytes, header, sizeof header) != 0)
        return nullptr;
    auto bigEndian = [](const std::uint8_t* p) {
        return (long(p[0]) << 24) | (long(p[1]) << 16) | (long(p[2]) << 8) | long(p[3]);
    };
    // Width is the big-endian word at offset 16 and height the one at offset 20.
    if (!acceptableSize(bigEndian(bytes + 16), bigEndian(bytes + 20)))
        return nullptr;
    ReadCursor cursor { bytes, length, 0 };
    // On failure cairo returns an error surface rather than null, hence the status check.
    cairo_surface_t* loaded = cairo_image_surface_create_from_png_stream(readFromCursor, &cursor);
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(loaded);
        return nullptr;
    }
    if (cairo_image_surface_get_format(loaded) == CAIRO_FORMAT_ARGB32)
        return loaded;
    // Opaque, grey or 1-bit images come in other formats; keep one format everywhere.
    int w = cairo_image_surface_get_width(loaded), h = cairo_image_surface_get_height(loaded);
    // If this creation fails, drawing into the error surface does nothing and the status check
    // below catches it.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, loaded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(argb);
        return nullptr;
    }
    return argb;
}

namespace {

// manager is the first member, so the pointer libjpeg holds in info->err can be cast back to the
// whole JpegError.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    // Returns into the setjmp of whichever function installed this handler, with value 1.
    std::longjmp(error->jump, 1);
}

// Warnings and trace messages are dropped.
void jpegSilence(j_common_ptr, int) { }

// Only plain C objects live in this frame, so leaving it by longjmp skips no destructor.
cairo_surface_t* decodeJPEGInto(const std::uint8_t* bytes, std::size_t length, int scaleDenominator)
{
    jpeg_decompress_struct info;
    JpegError error;
    // volatile keeps the value assigned after setjmp reliable once longjmp returns to it.
    cairo_surface_t* volatile surface = nullptr;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    // A non-zero return means libjpeg hit an error and jumped back here; any surface already
    // created is released.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    // CMYK and YCCK inputs are refused, and the declared size is checked before any pixel memory
    // exists.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.jpeg_color_space == JCS_CMYK
        || info.jpeg_color_space == JCS_YCCK || !acceptableSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Cairo's ARGB32 is B, G, R, A in memory on little-endian machines and A, R, G, B otherwise.
    const unsigned one = 1;
    // The first byte of an unsigned 1 is non-zero only on little-endian machines.
    info.out_color_space = *reinterpret_cast<const unsigned char*>(&one) ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    info.scale_num = 1;
    // libjpeg reduces the output by this denominator, and output_width and output_height, set by
    // jpeg_start_decompress, reflect it.
    info.scale_denom = static_cast<unsigned>(scaleDenominator);
    jpeg_start_decompress(&info);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.output_width, info.output_height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Each scanline is decoded straight into its surface row; libjpeg fills the alpha byte as
    // opaque, so the pixels are already valid premultiplied data.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = data + static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The data was written behind cairo's back, so the surface is marked changed.
    cairo_surface_mark_dirty(surface);
    return surface;
}

}

cairo_surface_t* decodeJPEG(const std::uint8_t* bytes, std::size_t length) { return decodeJPEGInto(bytes, length, 1); }

// Passes the denominator to libjpeg; decodeJPEG uses 1 for full size.
cairo_surface_t* decodeJPEGReduced(const std::uint8_t* bytes, std::size_t length, int scaleDenominator)
{
    return decodeJPEGInto(bytes, length, scaleDenominator);
}

// Reads only the header, without decoding pixels or checking the size limit.
bool jpegPixelSize(const std::uint8_t* bytes, std::size_t length, int& width, int& height)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    // width and height are written whichever way the header read goes, so callers should check the
    // returned flag.
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return ok;
}

// A requested size of 0 x 0 means decode at the picture's own size.
cairo_surface_t* decodeWebP(const std::uint8_t* bytes, std::size_t length) { return decodeWebPScaled(bytes, length, 0, 0); }

cairo_surface_t* decodeWebPScaled(const std::uint8_t* bytes, std::size_t length, int outWidth, int outHeight)
{
    int w = 0, h = 0;
    // WebPGetInfo reads the dimensions from the header without decoding, so the limit is checked
    // before allocation.
    if (!WebPGetInfo(bytes, length, &w, &h) || !acceptableSize(w, h))
        return nullptr;
    // Scaling is used only when both requested sides are positive and differ from the picture's
    // size.
    const bool scaled = outWidth > 0 && outHeight > 0 && (outWidth != w || outHeight != h);
    if (scaled) {
        w = outWidth;
        h = outHeight;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // MODE_bgrA / MODE_Argb are premultiplied, as cairo wants.
    const unsigned one = 1;
    config.output.colorspace = *reinterpret_cast<const unsigned char*>(&one) ? MODE_bgrA : MODE_Argb;
    // libwebp decodes directly into the surface's memory, with size stride * h covering every row.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = data;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = static_cast<std::size_t>(stride) * h;
    if (scaled) {
        config.options.use_scaling = 1;
        config.options.scaled_width = w;
        config.options.scaled_height = h;
    }
    VP8StatusCode status = WebPDecode(bytes, length, &config);
    // With external memory this releases only libwebp's own allocations, not the surface data.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::vector<std::uint8_t> encodePNG(cairo_surface_t* surface)
{
    std::vector<std::uint8_t> out;
    // Bytes from a partly finished write are discarded so failure always yields an empty vector.
    if (cairo_surface_write_to_png_stream(surface, appendToVector, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    return out;
}

namespace {

// jpeg_mem_dest allocates and grows this buffer itself; encodeJPEG releases it with free.
struct JpegOutput {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool encodeJPEGInto(cairo_surface_t* surface, int quality, JpegOutput* output)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output->buffer, &output->size);
    info.image_width = cairo_image_surface_get_width(surface);
    info.image_height = cairo_image_surface_get_height(surface);
    // Four bytes per pixel with the alpha byte read as padding, so premultiplied colours are
    // encoded as they are.
    info.input_components = 4;
    const unsigned one = 1;
    info.in_color_space = *reinterpret_cast<const unsigned char*>(&one) ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = data + static_cast<std::size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}

std::vector<std::uint8_t> encodeJPEG(cairo_surface_t* surface, int quality)
{
    std::vector<std::uint8_t> out;
    // Empty surfaces give an empty vector without starting libjpeg.
    if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0)
        return out;
    // Pending drawing is flushed so the encoder reads current pixels.
    cairo_surface_flush(surface);
    JpegOutput output;
    bool ok = encodeJPEGInto(surface, quality, &output);
    if (ok && output.buffer)
        out.assign(output.buffer, output.buffer + output.size);
    // The buffer is freed on success and failure alike; free does nothing when it is still null.
    std::free(output.buffer);
    return out;
}

}
