// The user's own pictures decoded on Linux and Windows: decoded from the file's
// bytes by stb_image, cropped to its centre square as a photo frame crops,
// resampled to the texture's side and given its alpha. No GL here, so it is
// tested and fuzzed on plain bytes. The page decodes with the browser
// instead (decode_web.cpp).
#include "resources/resources.h"

#include <cstdio>  // snprintf
#include <cstdlib> // free
#include <cstring> // memcmp

#include <stb_image.h>
#include <stb_image_resize.h>

namespace {

constexpr unsigned char OpaqueAlpha = 250; // as the sunset picture: a trace of the stars shows
char Reason[160];

bool IsPng(const unsigned char* bytes, size_t length) {
    return length >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
}

constexpr size_t PngWidthAt = 16, PngSizeEnd = 24; // in the IHDR chunk, first after the signature
uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Debian's stb_image (the 2022 snapshot) stores a JPEG Huffman table's values
// without checking that its 16 counts add up to at most 256, and writes past
// the table when they do: such a file is refused before it reaches the decoder.
// The markers are walked as the decoder walks them: segments by their length,
// the entropy-coded data after a scan byte by byte up to its next marker.
constexpr unsigned char JpegHuffmanTable = 0xC4, JpegEnd = 0xD9;
constexpr size_t MostHuffmanValues = 256;

bool JpegTablesFit(const unsigned char* bytes, size_t length) {
    if (length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return true; // not a JPEG
    auto at = [&](size_t i) { return i < length ? size_t(bytes[i]) : 0; };
    size_t i = 2;
    while (i + 1 < length) {
        unsigned char marker = bytes[i + 1];
        // Data, stuffed 0xFF 00, fill bytes, restarts and the markers without a length.
        if (bytes[i] != 0xFF || marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == JpegEnd) return true;
        size_t segment = at(i + 2) << 8 | at(i + 3);
        if (marker == JpegHuffmanTable) {
            // Table after table while the segment lasts, as the decoder reads them.
            size_t end = i + 2 + segment;
            for (size_t table = i + 4; table < end && table < length;) {
                size_t values = 0;
                for (size_t k = 1; k <= 16; ++k)
                    values += at(table + k);
                if (values > MostHuffmanValues) return false;
                table += 17 + values;
            }
        }
        i += 2 + segment;
    }
    return true;
}

struct FreeOnExit {
    unsigned char* pixels;
    ~FreeOnExit() { stbi_image_free(pixels); }
};

} // namespace

const char* DecodePicture(const unsigned char* bytes, size_t length, int side,
                          unsigned char* rgba) {
    if (length > size_t(INT32_MAX)) return "larger than a picture can be";
    int width = 0, height = 0, channels = 0;
    // Before the decoder sees a byte: its header reading builds the tables too.
    if (!JpegTablesFit(bytes, length)) return "damaged (a Huffman table too large)";
    // The header alone first: a picture too large is refused before any pixel is read.
    if (!stbi_info_from_memory(bytes, int(length), &width, &height, &channels)) {
        // The decoder refuses a PNG header past 1 GB of pixels itself, and its
        // reason is lost to the formats it tries after; the header still tells.
        width = height = 0;
        if (IsPng(bytes, length) && length >= PngSizeEnd) {
            width = int(BigEndian32(bytes + PngWidthAt) & 0x7FFFFFFF);
            height = int(BigEndian32(bytes + PngWidthAt + 4) & 0x7FFFFFFF);
        }
        if (uint64_t(width) * uint64_t(height) <= MostPicturePixels)
            return "not a picture this program reads (PNG, JPEG, BMP or GIF)";
    }
    // stb_image tells a top-down BMP's height as the file stores it, negative.
    if (height < 0 && height > INT32_MIN) height = -height;
    if (width <= 0 || height <= 0) return "damaged (a picture without pixels)";
    if (uint64_t(width) * uint64_t(height) > MostPicturePixels) {
        snprintf(Reason, sizeof Reason, "%d x %d pixels, more than the %d megapixels allowed",
                 width, height, int(MostPicturePixels / 1000000));
        return Reason;
    }
    // A PNG's own transparency is kept; every other picture is opaque.
    bool keepAlpha = IsPng(bytes, length) && (channels == 2 || channels == 4);
    int wanted = keepAlpha ? 4 : 3;
    int w = 0, h = 0, ignored = 0;
    FreeOnExit decoded{stbi_load_from_memory(bytes, int(length), &w, &h, &ignored, wanted)};
    if (!decoded.pixels) {
        snprintf(Reason, sizeof Reason, "damaged or truncated (%s)", stbi_failure_reason());
        return Reason;
    }
    if (w != width || h != height) return "damaged (its size changed while it was read)";

    SquareCrop crop = CentreSquare(w, h);
    const unsigned char* corner =
        decoded.pixels + (size_t(crop.y) * size_t(w) + size_t(crop.x)) * size_t(wanted);
    // Area averaging when shrinking; bilinear when a small picture is enlarged.
    stbir_filter filter = crop.side >= side ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
    int alphaChannel = keepAlpha ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    // Without alpha the resampled rows are written packed at the start, then spread.
    if (!stbir_resize(corner, crop.side, crop.side, w * wanted, rgba, side, side, side * wanted,
                      STBIR_TYPE_UINT8, wanted, alphaChannel, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                      filter, filter, STBIR_COLORSPACE_SRGB, nullptr))
        return "out of memory while resampling it";
    if (!keepAlpha)
        for (size_t i = size_t(side) * size_t(side); i-- > 0;) {
            unsigned char r = rgba[i * 3], g = rgba[i * 3 + 1], b = rgba[i * 3 + 2];
            rgba[i * 4] = r;
            rgba[i * 4 + 1] = g;
            rgba[i * 4 + 2] = b;
            rgba[i * 4 + 3] = OpaqueAlpha;
        }
    return nullptr;
}
