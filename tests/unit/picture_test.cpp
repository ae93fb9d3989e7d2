// The user's own pictures as texture images, decoded from files made here:
// every format and layout the loader takes (PNG with and without alpha, grey,
// palette, 16-bit, interlaced; JPEG baseline and progressive; WebP lossy,
// lossless and with alpha; BMP top-down and bottom-up, 8, 24 and 32 bits; a
// 1 x 1, a 3000 x 10, a photo wider than tall) checked for its crop,
// orientation, colours and alpha; a JPEG's eight EXIF orientations; the
// files it refuses, with their reasons; and hostile files that must cost
// little: a fill-byte JPEG, an inflation bomb, a scan bomb, LZW chains.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include "fixtures.h"
#include "pictures/pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    int r, g, b, a;
};
constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255}, Yellow{255, 255, 0, 255}, Magenta{255, 0, 255, 255};
using Pattern = std::function<Rgba(int x, int y)>;

// Red, green / blue, white: the four quadrants of a w x h picture, top row first.
Pattern Quadrants(int w, int h) {
    return [w, h](int x, int y) {
        bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? White : Blue) : (right ? Green : Red);
    };
}

Bytes Pixels(int w, int h, int channels, const Pattern& pattern) {
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = pattern(x, y);
            int all[4] = {c.r, c.g, c.b, c.a};
            if (channels <= 2) pixels.push_back((unsigned char)c.r); // grey from red
            if (channels == 2) pixels.push_back((unsigned char)c.a);
            for (int i = 0; i < channels && channels >= 3; ++i)
                pixels.push_back((unsigned char)all[i]);
        }
    return pixels;
}

void Append(void* context, void* data, int size) {
    Bytes* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data),
                static_cast<unsigned char*>(data) + size);
}

enum class Writer { Png, Jpeg, Bmp };
Bytes Written(Writer writer, int w, int h, int channels, const Pattern& pattern) {
    Bytes pixels = Pixels(w, h, channels, pattern), out;
    if (writer == Writer::Png)
        stbi_write_png_to_func(Append, &out, w, h, channels, pixels.data(), w * channels);
    if (writer == Writer::Jpeg)
        stbi_write_jpg_to_func(Append, &out, w, h, channels, pixels.data(), 95);
    if (writer == Writer::Bmp) stbi_write_bmp_to_func(Append, &out, w, h, channels, pixels.data());
    return out;
}

void Put32(Bytes& out, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)(v >> (big ? 24 - 8 * i : 8 * i)));
}
void Put16(Bytes& out, uint32_t v) {
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}

uint32_t Crc(const unsigned char* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
    Put32(png, uint32_t(data.size()), true);
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, Crc(&png[start], png.size() - start), true);
}

// A PNG written by hand: colour type, bit depth, rows already packed
// (without their filter bytes), a palette and its transparency when given.
Bytes HandPng(int w, int h, int colourType, int depth, const Bytes& packedRows,
              const Bytes& palette = {}, const Bytes& transparency = {}) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header;
    Put32(header, uint32_t(w), true);
    Put32(header, uint32_t(h), true);
    header.insert(header.end(), {(unsigned char)depth, (unsigned char)colourType, 0, 0, 0});
    Chunk(png, "IHDR", header);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    if (!transparency.empty()) Chunk(png, "tRNS", transparency);
    Bytes filtered;
    size_t rowBytes = packedRows.size() / size_t(h);
    for (int y = 0; y < h; ++y) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), packedRows.begin() + long(rowBytes * size_t(y)),
                        packedRows.begin() + long(rowBytes * size_t(y + 1)));
    }
    int length = 0;
    unsigned char* packed = stbi_zlib_compress(filtered.data(), int(filtered.size()), &length, 6);
    Chunk(png, "IDAT", Bytes(packed, packed + length));
    free(packed);
    Chunk(png, "IEND", {});
    return png;
}

// Quadrants as palette indices 0 to 3 (red, green, blue, white), 8 bits each.
Bytes PalettePng(bool redTransparent) {
    Bytes rows;
    Pattern q = Quadrants(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Rgba c = q(x, y);
            rows.push_back(c.r && !c.g && !c.b ? 0 : c.g && !c.r ? 1 : c.b && !c.r ? 2 : 3);
        }
    return HandPng(32, 32, 3, 8, rows, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
                   redTransparent ? Bytes{0} : Bytes{});
}

Bytes SixteenBitPng() {
    Bytes rows;
    Pattern q = Quadrants(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Rgba c = q(x, y);
            for (int v : {c.r, c.g, c.b}) {
                rows.push_back((unsigned char)v); // 0xFF00 or 0: 255 or 0 in 8 bits
                rows.push_back(0);
            }
        }
    return HandPng(32, 32, 2, 16, rows);
}

// A BMP written by hand: 8 bits (a palette of the four colours), 24 or 32.
Bytes HandBmp(int w, int h, int bits, bool topDown, const Pattern& pattern) {
    int paletteBytes = bits == 8 ? 4 * 4 : 0;
    int rowBytes = (w * bits / 8 + 3) / 4 * 4;
    uint32_t offset = uint32_t(14 + 40 + paletteBytes);
    Bytes bmp = {'B', 'M'};
    Put32(bmp, offset + uint32_t(rowBytes * h), false);
    Put32(bmp, 0, false);
    Put32(bmp, offset, false);
    Put32(bmp, 40, false);
    Put32(bmp, uint32_t(w), false);
    Put32(bmp, uint32_t(topDown ? -h : h), false);
    Put16(bmp, 1);
    Put16(bmp, uint32_t(bits));
    for (int i = 0; i < 6; ++i)
        Put32(bmp, i == 2 || i == 3 ? 2835 : 0, false); // 72 dpi; no compression
    const Rgba palette[4] = {Red, Green, Blue, White};
    if (bits == 8)
        for (const Rgba& c : palette)
            bmp.insert(bmp.end(), {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r, 0});
    for (int k = 0; k < h; ++k) {
        int y = topDown ? k : h - 1 - k;
        size_t start = bmp.size();
        for (int x = 0; x < w; ++x) {
            Rgba c = pattern(x, y);
            if (bits == 8) {
                int index = 0;
                while (index < 3 && (palette[index].r != c.r || palette[index].g != c.g ||
                                     palette[index].b != c.b))
                    ++index;
                bmp.push_back((unsigned char)index);
                continue;
            }
            bmp.insert(bmp.end(), {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r});
            if (bits == 32) bmp.push_back(0); // unused, as most writers leave it
        }
        bmp.resize(start + size_t(rowBytes), 0);
    }
    return bmp;
}

// A JPEG from libjpeg's own compressor, progressive (its standard script of
// 10 scans) when asked.
Bytes LibJpeg(int w, int h, const Pattern& pattern, bool progressive = false) {
    Bytes pixels = Pixels(w, h, 3, pattern);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(w), cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3, cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * size_t(w) * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes jpeg(out, out + size);
    free(out);
    return jpeg;
}

// An EXIF APP1 segment spliced in after SOI: a TIFF header in either byte
// order and IFD0 holding `entries` (tag, type, count, value), as cameras write.
struct IfdEntry {
    unsigned tag, type;
    uint32_t count, value;
};
Bytes ExifSegment(bool big, const std::vector<IfdEntry>& entries) {
    auto put16 = [&](Bytes& out, unsigned v) {
        if (big)
            out.insert(out.end(), {(unsigned char)(v >> 8), (unsigned char)v});
        else
            out.insert(out.end(), {(unsigned char)v, (unsigned char)(v >> 8)});
    };
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), big ? std::initializer_list<unsigned char>{'M', 'M', 0, 42}
                                : std::initializer_list<unsigned char>{'I', 'I', 42, 0});
    Put32(exif, 8, big); // IFD0 right after the header
    put16(exif, unsigned(entries.size()));
    for (const IfdEntry& e : entries) {
        put16(exif, e.tag);
        put16(exif, e.type);
        Put32(exif, e.count, big);
        if (e.type == 3) { // a SHORT sits in the first two bytes of the value
            put16(exif, e.value);
            put16(exif, 0);
        } else {
            Put32(exif, e.value, big);
        }
    }
    Put32(exif, 0, big); // no next IFD
    return exif;
}
Bytes WithApp1(const Bytes& jpeg, const Bytes& data) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    size_t length = data.size() + 2;
    out.insert(out.end(), {0xFF, 0xE1, (unsigned char)(length >> 8), (unsigned char)length});
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}
Bytes WithOrientation(const Bytes& jpeg, int orientation, bool big) {
    return WithApp1(jpeg, ExifSegment(big, {{0x010F, 2, 1, 0}, // Make, beside it
                                            {0x0112, 3, 1, uint32_t(orientation)}}));
}

// WebP from libwebp's own encoder.
Bytes WebP(int w, int h, const Pattern& pattern, bool alpha, bool lossless) {
    Bytes pixels = Pixels(w, h, alpha ? 4 : 3, pattern);
    uint8_t* out = nullptr;
    size_t size = 0;
    int stride = w * (alpha ? 4 : 3);
    if (lossless)
        size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), w, h, stride, &out)
                     : WebPEncodeLosslessRGB(pixels.data(), w, h, stride, &out);
    else
        size = alpha ? WebPEncodeRGBA(pixels.data(), w, h, stride, 95, &out)
                     : WebPEncodeRGB(pixels.data(), w, h, stride, 95, &out);
    Bytes webp(out, out + size);
    WebPFree(out);
    return webp;
}

// An interlaced (Adam7) RGB PNG from libpng's own writer.
void AppendPng(png_structp png, png_bytep data, size_t size) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
Bytes InterlacedPng(int w, int h, const Pattern& pattern) {
    Bytes pixels = Pixels(w, h, 3, pattern), out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(&pixels[size_t(y) * size_t(w) * 3]);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 1 x 1 RGB PNG whose pixel data inflates to `bytes` zeros: all but the
// first four past what the picture needs.
Bytes InflationBomb(size_t bytes) {
    Bytes zeros(1 << 20, 0), packed(1 << 16);
    z_stream z = {};
    deflateInit(&z, 9);
    Bytes idat;
    for (size_t done = 0; done < bytes; done += zeros.size()) {
        bool last = done + zeros.size() >= bytes;
        z.next_in = zeros.data(), z.avail_in = uInt(zeros.size());
        do {
            z.next_out = packed.data(), z.avail_out = uInt(packed.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), packed.begin(), packed.end() - long(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header;
    Put32(header, 1, true);
    Put32(header, 1, true);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

// A progressive JPEG whose last scan comes `copies` times: each copy a
// pass over the whole picture, in a few bytes.
Bytes ScanBomb(int side, int copies) {
    Bytes jpeg = LibJpeg(
        side, side,
        [](int, int) {
            return Rgba{128, 128, 128, 255};
        },
        true);
    size_t last = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
    Bytes scan(jpeg.begin() + long(last), jpeg.end() - 2), out(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < copies; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A GIF of 4 colours whose LZW codes make the longest chains the format
// allows (each code its predecessor's string and one more pixel), over and
// over, `dataBytes` of them.
Bytes LzwChainGif(int w, int h, size_t dataBytes) {
    Bytes data;
    uint32_t bits = 0;
    int count = 0;
    auto emit = [&](unsigned code, int size) {
        bits |= uint32_t(code) << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8)
            data.push_back((unsigned char)bits);
    };
    const unsigned clear = 4, end = 5;
    int size = 3;
    unsigned next = 6;
    emit(clear, size);
    emit(0, size);
    while (data.size() < dataBytes) {
        emit(next++, size);
        if (next == (1u << size) && size < 12) ++size;
        if (next == 4096) {
            emit(clear, size);
            size = 3, next = 6;
            emit(0, size);
        }
    }
    emit(end, size);
    if (count) data.push_back((unsigned char)bits);
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(gif, uint32_t(w));
    Put16(gif, uint32_t(h));
    gif.insert(gif.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, ','});
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, uint32_t(w));
    Put16(gif, uint32_t(h));
    gif.insert(gif.end(), {0, 2});
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        gif.push_back((unsigned char)n);
        gif.insert(gif.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    gif.insert(gif.end(), {0, ';'});
    return gif;
}

// A GIF of the quadrants (palette red, green, blue, white), its LZW codes
// all literals: a clear code before the table would widen them.
Bytes QuadrantGif(int w, int h) {
    Bytes data;
    uint32_t bits = 0;
    int count = 0;
    auto emit = [&](unsigned code) {
        bits |= uint32_t(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            data.push_back((unsigned char)bits);
    };
    Pattern q = Quadrants(w, h);
    int sinceClear = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 2) emit(4), sinceClear = 0;
            Rgba c = q(x, y);
            emit(c.r && !c.g && !c.b ? 0 : c.g && !c.r ? 1 : c.b && !c.r ? 2 : 3);
            ++sinceClear;
        }
    emit(5);
    if (count) data.push_back((unsigned char)bits);
    Bytes gif = {'G', 'I', 'F', '8', '7', 'a'};
    Put16(gif, uint32_t(w));
    Put16(gif, uint32_t(h));
    gif.insert(gif.end(), {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, ','});
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, uint32_t(w));
    Put16(gif, uint32_t(h));
    gif.insert(gif.end(), {0, 2});
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        gif.push_back((unsigned char)n);
        gif.insert(gif.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    gif.insert(gif.end(), {0, ';'});
    return gif;
}

struct Spot {
    double u, v; // across and down the image, 0 to 1
    Rgba colour; // alpha -1: not checked
};
// The quadrants seen in the middle of each quarter, and opaque as the sunset picture.
std::vector<Spot> QuadrantSpots(int alpha = 250) {
    return {{0.25, 0.25, {255, 0, 0, alpha}},
            {0.75, 0.25, {0, 255, 0, alpha}},
            {0.25, 0.75, {0, 0, 255, alpha}},
            {0.75, 0.75, {255, 255, 255, alpha}}};
}

struct Case {
    const char* name;
    std::function<Bytes()> make;
    int side;
    int tolerance;
    std::vector<Spot> spots;
};

Rgba At(const Bytes& rgba, int side, double u, double v) {
    int x = std::min(side - 1, int(u * side)), y = std::min(side - 1, int(v * side));
    const unsigned char* p = &rgba[(size_t(y) * size_t(side) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(DecodePicture, EveryFormatAndLayoutComesOutCroppedUprightAndColoured) {
    const int S = 64;
    Pattern q64 = Quadrants(64, 64);
    const Case cases[] = {
        {"PNG, RGB", [&] { return Written(Writer::Png, 64, 64, 3, q64); }, S, 2, QuadrantSpots()},
        {"PNG, RGBA: its own alpha",
         [&] {
             return Written(Writer::Png, 64, 64, 4, [&](int x, int y) {
                 Rgba c = q64(x, y);
                 c.a = x < 32 && y < 32 ? 0 : 255;
                 return c;
             });
         },
         S,
         2,
         {{0.25, 0.25, {-1, -1, -1, 0}},
          {0.75, 0.25, {0, 255, 0, 255}},
          {0.25, 0.75, {0, 0, 255, 255}},
          {0.75, 0.75, {255, 255, 255, 255}}}},
        {"PNG, grey",
         [&] {
             return Written(Writer::Png, 64, 64, 1, [](int x, int) {
                 return x < 32 ? Rgba{40, 0, 0, 255} : Rgba{200, 0, 0, 255};
             });
         },
         S,
         2,
         {{0.25, 0.5, {40, 40, 40, 250}}, {0.75, 0.5, {200, 200, 200, 250}}}},
        {"PNG, grey with alpha",
         [&] {
             return Written(Writer::Png, 64, 64, 2, [](int x, int) {
                 return Rgba{120, 0, 0, x < 32 ? 0 : 255};
             });
         },
         S,
         2,
         {{0.25, 0.5, {-1, -1, -1, 0}}, {0.75, 0.5, {120, 120, 120, 255}}}},
        {"PNG, palette", [] { return PalettePng(false); }, S, 2, QuadrantSpots()},
        {"PNG, palette with a transparent colour",
         [] { return PalettePng(true); },
         S,
         2,
         {{0.25, 0.25, {-1, -1, -1, 0}}, {0.75, 0.75, {255, 255, 255, 255}}}},
        {"PNG, 16 bits a channel", [] { return SixteenBitPng(); }, S, 2, QuadrantSpots()},
        {"JPEG", [&] { return Written(Writer::Jpeg, 64, 64, 3, q64); }, S, 24, QuadrantSpots()},
        {"JPEG, progressive", [&] { return LibJpeg(64, 64, q64, true); }, S, 24, QuadrantSpots()},
        // Decoded at a quarter of its size: the smallest scale still 64 or more across.
        {"JPEG, 640 x 480 at a DCT scale",
         [] {
             Pattern inner = Quadrants(480, 480);
             return LibJpeg(640, 480, [&](int x, int y) {
                 return x < 80 || x >= 560 ? Yellow : inner(x - 80, y);
             });
         },
         S,
         24,
         {{0.02, 0.25, {255, 0, 0, 250}},
          {0.98, 0.25, {0, 255, 0, 250}},
          {0.02, 0.75, {0, 0, 255, 250}},
          {0.98, 0.75, {255, 255, 255, 250}}}},
        {"PNG, interlaced, odd sizes",
         [] {
             Pattern inner = Quadrants(37, 37);
             return InterlacedPng(
                 45, 37, [&](int x, int y) { return x < 4 || x >= 41 ? Yellow : inner(x - 4, y); });
         },
         S, 2, QuadrantSpots()},
        {"WebP, lossy", [&] { return WebP(64, 64, q64, false, false); }, S, 24, QuadrantSpots()},
        {"WebP, lossless, with alpha: its own alpha",
         [&] {
             return WebP(
                 64, 64,
                 [&](int x, int y) {
                     Rgba c = q64(x, y);
                     c.a = x < 32 && y < 32 ? 0 : 255;
                     return c;
                 },
                 true, true);
         },
         S,
         2,
         {{0.25, 0.25, {-1, -1, -1, 0}},
          {0.75, 0.25, {0, 255, 0, 255}},
          {0.25, 0.75, {0, 0, 255, 255}},
          {0.75, 0.75, {255, 255, 255, 255}}}},
        // Cropped and scaled by libwebp itself.
        {"WebP, 300 x 200, larger than the texture",
         [] {
             Pattern inner = Quadrants(200, 200);
             return WebP(
                 300, 200,
                 [&](int x, int y) { return x < 50 || x >= 250 ? Yellow : inner(x - 50, y); },
                 false, false);
         },
         S,
         24,
         {{0.04, 0.25, {255, 0, 0, 250}},
          {0.96, 0.25, {0, 255, 0, 250}},
          {0.04, 0.75, {0, 0, 255, 250}},
          {0.96, 0.75, {255, 255, 255, 250}}}},
        {"GIF", [] { return QuadrantGif(64, 64); }, S, 2, QuadrantSpots()},
        {"BMP, 24 bits, bottom-up", [&] { return Written(Writer::Bmp, 64, 64, 3, q64); }, S, 2,
         QuadrantSpots()},
        {"BMP, 24 bits, top-down", [&] { return HandBmp(64, 64, 24, true, q64); }, S, 2,
         QuadrantSpots()},
        {"BMP, 8 bits, palette", [&] { return HandBmp(64, 64, 8, false, q64); }, S, 2,
         QuadrantSpots()},
        {"BMP, 32 bits, unused alpha byte: opaque", [&] { return HandBmp(64, 64, 32, false, q64); },
         S, 2, QuadrantSpots()},
        {"1 x 1: the whole texture",
         [] { return Written(Writer::Png, 1, 1, 3, [](int, int) { return Magenta; }); },
         S,
         0,
         {{0, 0, {255, 0, 255, 250}}, {0.99, 0.99, {255, 0, 255, 250}}}},
        {"3000 x 10: its middle 10 x 10",
         [] {
             return Written(Writer::Png, 3000, 10, 3,
                            [](int x, int) { return x < 1500 ? Red : Blue; });
         },
         S,
         2,
         {{0.1, 0.5, {255, 0, 0, 250}}, {0.9, 0.5, {0, 0, 255, 250}}}},
        // A photo wider than tall: the yellow bands left and right are cropped away.
        {"400 x 300 photo, at the real texture size",
         [] {
             Pattern inner = Quadrants(300, 300);
             return Written(Writer::Jpeg, 400, 300, 3, [&](int x, int y) {
                 return x < 50 || x >= 350 ? Yellow : inner(x - 50, y);
             });
         },
         PictureSide(16384),
         24,
         {{0.02, 0.25, {255, 0, 0, 250}},
          {0.98, 0.25, {0, 255, 0, 250}},
          {0.02, 0.75, {0, 0, 255, 250}},
          {0.98, 0.75, {255, 255, 255, 250}},
          {0.25, 0.25, {255, 0, 0, 250}}}},
        // One-pixel black and white squares shrunk 8 times: the area's average,
        // light-weighted (sRGB), neither a checkerboard's sample nor black nor white.
        {"shrinking averages the area",
         [] {
             return Written(Writer::Png, 512, 512, 3, [](int x, int y) {
                 return (x + y) % 2 ? White : Rgba{0, 0, 0, 255};
             });
         },
         S,
         3,
         {{0.3, 0.3, {188, 188, 188, 250}}, {0.7, 0.6, {188, 188, 188, 250}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.make();
        ASSERT_FALSE(file.empty());
        Bytes rgba(size_t(c.side) * size_t(c.side) * 4, 0xAB);
        const char* reason = DecodePicture(file.data(), file.size(), c.side, rgba.data());
        ASSERT_EQ(reason, nullptr) << reason;
        for (const Spot& spot : c.spots) {
            Rgba got = At(rgba, c.side, spot.u, spot.v);
            SCOPED_TRACE("at " + std::to_string(spot.u) + ", " + std::to_string(spot.v));
            int want[4] = {spot.colour.r, spot.colour.g, spot.colour.b, spot.colour.a};
            int have[4] = {got.r, got.g, got.b, got.a};
            for (int i = 0; i < 4; ++i) {
                if (want[i] < 0) continue;
                EXPECT_NEAR(have[i], want[i], i == 3 ? 0 : c.tolerance) << "channel " << i;
            }
        }
    }
}

// Stored, the centre square shows red, green / blue, white; a viewer turns
// or mirrors it as the tag says. Colours top left, top right, bottom left,
// bottom right as a viewer shows the picture, for each tag, written in
// both byte orders. The picture is wider than tall and decoded at a DCT
// scale, so the crop and the scaling come before the turn.
TEST(DecodePicture, StandsAJpegAsItsExifOrientationSays) {
    struct Orientation {
        int tag;
        Rgba shown[4];
    };
    const Orientation table[] = {
        {1, {Red, Green, Blue, White}}, {2, {Green, Red, White, Blue}},
        {3, {White, Blue, Green, Red}}, {4, {Blue, White, Red, Green}},
        {5, {Red, Blue, Green, White}}, {6, {Blue, Red, White, Green}},
        {7, {White, Green, Blue, Red}}, {8, {Green, White, Red, Blue}},
    };
    Pattern inner = Quadrants(480, 480);
    Bytes stored = LibJpeg(
        640, 480, [&](int x, int y) { return x < 80 || x >= 560 ? Yellow : inner(x - 80, y); });
    const int side = 64;
    const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (bool big : {false, true})
        for (const Orientation& o : table) {
            SCOPED_TRACE("orientation " + std::to_string(o.tag) + (big ? ", MM" : ", II"));
            Bytes file = WithOrientation(stored, o.tag, big);
            Bytes rgba(size_t(side) * side * 4);
            const char* reason = DecodePicture(file.data(), file.size(), side, rgba.data());
            ASSERT_EQ(reason, nullptr) << reason;
            for (int q = 0; q < 4; ++q) {
                Rgba got = At(rgba, side, at[q][0], at[q][1]);
                EXPECT_NEAR(got.r, o.shown[q].r, 24) << "quadrant " << q;
                EXPECT_NEAR(got.g, o.shown[q].g, 24) << "quadrant " << q;
                EXPECT_NEAR(got.b, o.shown[q].b, 24) << "quadrant " << q;
                EXPECT_EQ(got.a, 250);
            }
        }
    // Without the tag, or with an APP1 that is not EXIF: as stored, as before.
    Bytes plain(size_t(side) * side * 4), other(plain.size());
    ASSERT_EQ(DecodePicture(stored.data(), stored.size(), side, plain.data()), nullptr);
    std::string xmp = "http://ns.adobe.com/xap/1.0/";
    Bytes withXmp = WithApp1(stored, Bytes(xmp.begin(), xmp.end() + 1));
    ASSERT_EQ(DecodePicture(withXmp.data(), withXmp.size(), side, other.data()), nullptr);
    EXPECT_EQ(plain, other);
    EXPECT_EQ(At(plain, side, 0.25, 0.25).r, 254 + (At(plain, side, 0.25, 0.25).r == 255));
}

// The tag is found wherever it stands in IFD0, in either byte order, and
// nothing in a damaged segment is read past its end or followed in a loop.
TEST(ExifOrientation, ReadsTheTagAndRefusesWhatIsDamaged) {
    auto segment = [](bool big, std::vector<IfdEntry> entries) {
        return ExifSegment(big, entries);
    };
    Bytes little6 = segment(false, {{0x0112, 3, 1, 6}});
    Bytes big8 = segment(true, {{0x010F, 2, 4, 0}, {0x0110, 2, 4, 0}, {0x0112, 3, 1, 8}});
    Bytes value9 = segment(false, {{0x0112, 3, 1, 9}});
    Bytes value0 = segment(true, {{0x0112, 3, 1, 0}});
    Bytes longType = segment(false, {{0x0112, 4, 1, 6}});
    Bytes twoValues = segment(false, {{0x0112, 3, 2, 6}});
    Bytes absent = segment(true, {{0x010F, 2, 4, 0}});
    // IFD0 claims 1000 entries; the tag is the one that is there, then the segment ends.
    Bytes truncated = little6;
    truncated[6 + 8] = 0xE8, truncated[6 + 9] = 0x03;
    truncated.resize(6 + 8 + 2 + 12);
    Bytes cutInsideTag = little6;
    cutInsideTag.resize(6 + 8 + 2 + 6);
    // IFD0's offset past the end, inside the header, and its next IFD itself.
    Bytes pastEnd = little6;
    pastEnd[6 + 4] = 0xFF, pastEnd[6 + 5] = 0xFF;
    Bytes intoHeader = little6;
    intoHeader[6 + 4] = 2;
    Bytes looping = absent;
    looping[looping.size() - 1] = 8; // big-endian next IFD: 8, IFD0 again
    Bytes notExif = little6;
    notExif[0] = 'X';
    Bytes badTiff = little6;
    badTiff[6 + 2] = 43;
    struct Case {
        const char* name;
        const Bytes& bytes;
        int orientation;
    };
    const Case cases[] = {
        {"little-endian", little6, 6},
        {"big-endian, third entry", big8, 8},
        {"value 9", value9, 1},
        {"value 0", value0, 1},
        {"LONG type", longType, 1},
        {"two values", twoValues, 1},
        {"no tag", absent, 1},
        {"truncated IFD holding the tag", truncated, 6},
        {"cut inside the tag's entry", cutInsideTag, 1},
        {"IFD past the end", pastEnd, 1},
        {"IFD inside the TIFF header", intoHeader, 1},
        {"next IFD loops to itself", looping, 1},
        {"not EXIF", notExif, 1},
        {"not TIFF", badTiff, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExifOrientation(c.bytes.data(), c.bytes.size()), c.orientation) << c.name;
    for (size_t length = 0; length < 6 + 8 + 2 + 12; ++length) // every cut before the tag's end
        EXPECT_EQ(ExifOrientation(little6.data(), length), 1) << length;
}

// Each of the eight on a 3 x 3 square of numbered pixels: where pixel 0
// (top left as stored) and pixel 1 (its right neighbour) end up.
TEST(OrientSquare, TurnsAndMirrorsTheSquare) {
    const int side = 3;
    Bytes stored(side * side * 4);
    for (int i = 0; i < side * side; ++i)
        stored[size_t(i) * 4] = (unsigned char)i;
    // Index of the pixel shown at each position, row by row.
    const int shown[9][9] = {
        {},
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {2, 1, 0, 5, 4, 3, 8, 7, 6},
        {8, 7, 6, 5, 4, 3, 2, 1, 0},
        {6, 7, 8, 3, 4, 5, 0, 1, 2},
        {0, 3, 6, 1, 4, 7, 2, 5, 8},
        {6, 3, 0, 7, 4, 1, 8, 5, 2},
        {8, 5, 2, 7, 4, 1, 6, 3, 0},
        {2, 5, 8, 1, 4, 7, 0, 3, 6},
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Bytes out(stored.size());
        OrientSquare(stored.data(), side, orientation, out.data());
        for (int i = 0; i < side * side; ++i)
            EXPECT_EQ(out[size_t(i) * 4], shown[orientation][i])
                << "orientation " << orientation << ", pixel " << i;
    }
}

// Files made to cost unbounded work: each is shown or refused, from memory
// and from a file alike. Their cost is measured in bench/read_picture; here
// they run under the sanitizers too.
TEST(DecodePicture, HostileFilesAreShownOrRefusedCheaply) {
    Bytes huffman = Written(Writer::Jpeg, 16, 16, 3, Quadrants(16, 16));
    for (size_t i = 2; i + 21 < huffman.size(); ++i)
        if (huffman[i] == 0xFF && huffman[i + 1] == 0xC4) {
            for (size_t k = 0; k < 16; ++k)
                huffman[i + 5 + k] = 0xFF;
            break;
        }
    Bytes fillByte = huffman;
    fillByte.insert(fillByte.begin(), 0xFF); // FF FF D8: a fill byte before SOI
    Bytes hugeJpeg = LibJpeg(8, 8, Quadrants(8, 8));
    for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) { // SOF0: 65000 x 65000
            hugeJpeg[i + 5] = 0xFD, hugeJpeg[i + 6] = 0xE8;
            hugeJpeg[i + 7] = 0xFD, hugeJpeg[i + 8] = 0xE8;
            break;
        }
    Bytes hugeGif = LzwChainGif(1, 1, 100);
    for (int at : {6, 8}) // the canvas: 65535 x 65535
        hugeGif[size_t(at)] = 0xFF, hugeGif[size_t(at) + 1] = 0xFF;
    Bytes tallGif = LzwChainGif(1, 1, 100);
    tallGif[8] = 0xFF, tallGif[9] = 0xFF; // a 1 x 1 frame on a 1 x 65535 canvas
    struct Hostile {
        const char* name;
        Bytes bytes;
        const char* reason; // null: shown
    };
    const Hostile cases[] = {
        {"JPEG after a fill byte, its Huffman table too large", fillByte, "not a picture"},
        {"JPEG, Huffman table too large", huffman, "Huffman table"},
        {"JPEG claiming 65000 x 65000", hugeJpeg, "65000 x 65000 pixels, more than the 64"},
        {"1 x 1 PNG inflating to 64 MB", InflationBomb(size_t(64) << 20), nullptr},
        {"progressive JPEG of 10 scans", ScanBomb(256, 0), nullptr},
        {"progressive JPEG of 300 scans", ScanBomb(256, 290), "more than the 100 scans"},
        {"1 x 1 GIF of 200 KB of LZW chains", LzwChainGif(1, 1, 200000), nullptr},
        {"400 x 400 GIF of LZW chains", LzwChainGif(400, 400, 200000), nullptr},
        {"GIF canvas 65535 x 65535", hugeGif, "65535 x 65535 pixels, more than the 64"},
        {"GIF of 1 x 65535, one row drawn", tallGif, nullptr},
    };
    TempDir dir;
    Bytes rgba(64 * 64 * 4);
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const char* reason = DecodePicture(c.bytes.data(), c.bytes.size(), 64, rgba.data());
        std::string fromMemory = reason ? reason : "";
        std::string path = dir.Write("hostile", c.bytes);
        reason = ReadPictureFile(path.c_str(), 64, rgba.data());
        EXPECT_EQ(reason ? reason : "", fromMemory);
        if (!c.reason)
            EXPECT_EQ(fromMemory, "");
        else
            EXPECT_NE(fromMemory.find(c.reason), std::string::npos) << fromMemory;
    }
}

TEST(DecodePicture, RefusesWhatIsNoPictureWithItsReason) {
    Bytes png = Written(Writer::Png, 64, 64, 3, [](int x, int y) {
        return Rgba{(x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256, 255};
    });
    Bytes truncated(png.begin(), png.begin() + long(png.size() / 2));
    Bytes damaged = png;
    for (size_t i = 60; i < damaged.size() - 20; i += 7)
        damaged[i] ^= 0x5A; // inside the compressed pixels
    // Headers alone that claim 100 and 81 megapixels, and their pixels missing.
    Bytes hugePng = HandPng(1, 1, 2, 8, {0, 0, 0});
    hugePng[16] = 0, hugePng[17] = 0, hugePng[18] = 0x27, hugePng[19] = 0x10; // width 10000
    hugePng[20] = 0, hugePng[21] = 0, hugePng[22] = 0x27, hugePng[23] = 0x10; // height 10000
    Bytes hugestPng = hugePng;
    hugestPng[18] = 0x75, hugestPng[19] = 0x30, hugestPng[22] = 0x75, hugestPng[23] = 0x30;
    Bytes hugeBmp = HandBmp(2, 2, 24, false, Quadrants(2, 2));
    for (int at : {18, 22}) { // width and height 9000
        hugeBmp[size_t(at)] = 0x28, hugeBmp[size_t(at) + 1] = 0x23;
    }
    // A JPEG whose first Huffman table counts 16 x 255 values, far past its 256.
    Bytes overfullJpeg = Written(Writer::Jpeg, 16, 16, 3, Quadrants(16, 16));
    for (size_t i = 2; i + 21 < overfullJpeg.size(); ++i)
        if (overfullJpeg[i] == 0xFF && overfullJpeg[i + 1] == 0xC4) {
            for (size_t k = 0; k < 16; ++k)
                overfullJpeg[i + 5 + k] = 0xFF;
            break;
        }
    const std::string text = "Just a note, not a picture.\n";
    struct Refused {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Refused cases[] = {
        {"empty", {}, "not a picture"},
        {"text", Bytes(text.begin(), text.end()), "not a picture"},
        {"truncated PNG", truncated, "damaged"},
        {"damaged PNG", damaged, "damaged"},
        {"JPEG with a Huffman table too large for the decoder", overfullJpeg, "Huffman table"},
        {"PNG header claiming 100 megapixels", hugePng,
         "10000 x 10000 pixels, more than the 64 megapixels"},
        {"BMP header claiming 81 megapixels", hugeBmp, "9000 x 9000 pixels"},
        {"PNG header claiming 900 megapixels", hugestPng, "30000 x 30000 pixels, more than the 64"},
        {"PNG header alone, the file ending after it", Bytes(hugePng.begin(), hugePng.begin() + 33),
         "10000 x 10000 pixels, more than the 64"},
    };
    Bytes rgba(64 * 64 * 4);
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const char* reason = DecodePicture(c.bytes.data(), c.bytes.size(), 64, rgba.data());
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
    }
}

TEST(ReadPictureFile, ReadsAFileAndSaysWhyAFileCannotBeRead) {
    TempDir dir;
    std::string picture = dir.Write("photo.png", Written(Writer::Png, 8, 8, 3, Quadrants(8, 8)));
    Bytes rgba(16 * 16 * 4);
    EXPECT_EQ(ReadPictureFile(picture.c_str(), 16, rgba.data()), nullptr);
    EXPECT_EQ(At(rgba, 16, 0.75, 0.25).g, 255);
    EXPECT_STREQ(ReadPictureFile((dir.path() + "/missing.png").c_str(), 16, rgba.data()),
                 "no such file");
    EXPECT_STREQ(ReadPictureFile(dir.path().c_str(), 16, rgba.data()),
                 "a folder, not a picture file");
}

TEST(PictureSide, IsTheLargestPowerOfTwoUpTo1024ThatGlAllows) {
    const int cases[][2] = {{16384, 1024}, {1024, 1024}, {1000, 512}, {512, 512}, {64, 64}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureSide(c[0]), c[1]) << c[0];
}

TEST(CentreSquare, CropsTheLongerSideEvenlyAsAPhotoFrame) {
    struct Crop {
        int w, h, x, y, side;
    };
    for (const Crop& c : {Crop{400, 300, 50, 0, 300}, Crop{300, 400, 0, 50, 300},
                          Crop{3000, 10, 1495, 0, 10}, Crop{1, 1, 0, 0, 1}, Crop{5, 2, 1, 0, 2}}) {
        SquareCrop got = CentreSquare(c.w, c.h);
        EXPECT_EQ(got.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(got.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(got.side, c.side) << c.w << "x" << c.h;
    }
}

TEST(HasPictureExtension, TakesTheFiveFormatsInAnyCase) {
    for (const char* yes : {"a.png", "B.JPG", "c.jpeg", "d.Bmp", "e.gif", "f.WebP", "x.tar.png"})
        EXPECT_TRUE(HasPictureExtension(yes)) << yes;
    for (const char* no : {"notes.txt", "png", "a.png.txt", "a.", "a.webpx", "Thumbs.db", ".jpegs"})
        EXPECT_FALSE(HasPictureExtension(no)) << no;
}

// Every candidate has the same chance whatever the folder's size, each start
// its own order; none is kept twice.
TEST(PicturePicker, KeepsAUniformChoiceInARandomOrder) {
    const int total = 100;
    std::vector<int> keptCount(total, 0);
    std::vector<std::vector<int>> firsts;
    const int runs = 2000;
    for (int run = 0; run < runs; ++run) {
        PicturePicker picker;
        PickerStart(&picker, uint64_t(run) * 7919 + 1);
        int slots[PictureCandidateCapacity];
        for (int i = 0; i < total; ++i) {
            int slot = PickerSee(&picker);
            if (slot >= 0) slots[slot] = i;
        }
        ASSERT_EQ(picker.kept, PictureCandidateCapacity);
        int order[PictureCandidateCapacity];
        PickerOrder(&picker, order);
        std::vector<bool> seen(total, false);
        for (int i = 0; i < picker.kept; ++i) {
            int candidate = slots[order[i]];
            EXPECT_FALSE(seen[size_t(candidate)]);
            seen[size_t(candidate)] = true;
            ++keptCount[size_t(candidate)];
        }
        if (run < 20) firsts.push_back({slots[order[0]], slots[order[1]]});
    }
    // Each is kept in 32 % of the runs: 640 of 2000, give or take 4 standard deviations.
    for (int i = 0; i < total; ++i)
        EXPECT_NEAR(keptCount[size_t(i)], runs * PictureCandidateCapacity / total, 85) << i;
    int differing = 0;
    for (size_t i = 1; i < firsts.size(); ++i)
        differing += firsts[i] != firsts[0];
    EXPECT_GE(differing, 15);

    // Fewer than the capacity: all of them, in some order.
    PicturePicker few;
    PickerStart(&few, 42);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PickerSee(&few), i);
    int order[PictureCandidateCapacity];
    PickerOrder(&few, order);
    std::vector<int> sorted(order, order + 3);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
}

// A preview's texture covers its window and no more; a full screen keeps the
// full size, and so does a window whose size is not known.
TEST(PictureSideFor, ThePowerOfTwoThatCoversTheWindowWithinTheLargest) {
    const int cases[][3] = {
        // window's larger side, largest side, texture side
        {152, 1024, 256}, // Windows' preview box, 152 x 112
        {256, 1024, 256}, {257, 1024, 512},   {320, 1024, 512},
        {1, 1024, 1},     {1920, 1024, 1024}, // a full-screen host
        {600, 256, 256},                      // a context that allows no more
        {0, 1024, 1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSideFor(c[0], c[1]), c[2]) << c[0] << " within " << c[1];
}

// The page names its pictures by their zero-padded place: the least names,
// in order, however the folder lists them; past the capacity the latest go.
TEST(KeepInNameOrder, KeepsTheLeastNamesInOrderWhateverTheListingOrder) {
    const int capacity = 4;
    char names[capacity][PicturePathCapacity];
    int count = 0;
    for (const char* name :
         {"/d/0005", "/d/0001", "/d/0007", "/d/0000", "/d/0003", "/d/0002", "/d/0010", "/d/0004"})
        KeepInNameOrder(names, &count, capacity, name);
    ASSERT_EQ(count, capacity);
    std::vector<std::string> kept(names, names + count);
    EXPECT_EQ(kept, (std::vector<std::string>{"/d/0000", "/d/0001", "/d/0002", "/d/0003"}));

    count = 0;
    KeepInNameOrder(names, &count, capacity, "/d/b");
    KeepInNameOrder(names, &count, capacity, "/d/a");
    KeepInNameOrder(names, &count, capacity, std::string(PicturePathCapacity, 'x').c_str());
    ASSERT_EQ(count, 2) << "a path too long for the table is passed over";
    EXPECT_STREQ(names[0], "/d/a");
    EXPECT_STREQ(names[1], "/d/b");
}

// A library of 100,000 pictures, seen in its walk's order: the first and
// the last tenth are kept, and tried first, as often as any other (a
// chi-squared test over ten parts, fixed seeds, at the 0.1 % level).
TEST(PicturePicker, EveryPictureOfALargeLibraryHasTheSameChance) {
    const int total = 100000, parts = 10, runs = 400;
    std::vector<double> kept(parts, 0), first(parts, 0);
    for (int run = 0; run < runs; ++run) {
        PicturePicker picker;
        PickerStart(&picker, 0x5EED0000u + uint64_t(run));
        int slots[PictureCandidateCapacity];
        for (int i = 0; i < total; ++i) {
            int slot = PickerSee(&picker);
            if (slot >= 0) slots[slot] = i;
        }
        ASSERT_EQ(picker.seen, total);
        int order[PictureCandidateCapacity];
        PickerOrder(&picker, order);
        for (int i = 0; i < picker.kept; ++i)
            kept[size_t(slots[i] / (total / parts))] += 1;
        first[size_t(slots[order[0]] / (total / parts))] += 1;
    }
    auto chiSquared = [](const std::vector<double>& counts, double expected) {
        double sum = 0;
        for (double count : counts)
            sum += (count - expected) * (count - expected) / expected;
        return sum;
    };
    const double critical = 27.88; // 9 degrees of freedom, 0.1 %
    EXPECT_LT(chiSquared(kept, double(runs) * PictureCandidateCapacity / parts), critical);
    EXPECT_LT(chiSquared(first, double(runs) / parts), critical);
}

// A pass through a library: every item once, whatever its size, each order
// as likely as any other (all 24 orders of 4 items over 24,000 passes, a
// chi-squared test at the 0.1 % level), drawn while items are still added.
TEST(PassOrder, EveryItemOnceInAUniformRandomOrder) {
    PassOrder pass;
    for (int size : {0, 1, 2, 9, 10, 1000, 100000}) {
        PassRestart(&pass, uint64_t(size) + 5);
        for (int i = 0; i < size; ++i)
            ASSERT_TRUE(PassAdd(&pass, uint32_t(i)));
        std::vector<bool> seen(size_t(size), false);
        for (int i = 0; i < size; ++i) {
            int64_t item = PassNext(&pass);
            ASSERT_GE(item, 0);
            ASSERT_LT(item, size);
            ASSERT_FALSE(seen[size_t(item)]) << "item " << item << " twice in a pass of " << size;
            seen[size_t(item)] = true;
        }
        EXPECT_EQ(PassNext(&pass), -1) << "a pass of " << size << " ends after it";
    }

    std::map<std::vector<int64_t>, int> orders;
    const int runs = 24000;
    for (int run = 0; run < runs; ++run) {
        PassRestart(&pass, 0xC0FFEE00u + uint64_t(run));
        for (uint32_t i = 0; i < 4; ++i)
            PassAdd(&pass, i);
        std::vector<int64_t> order;
        for (int i = 0; i < 4; ++i)
            order.push_back(PassNext(&pass));
        ++orders[order];
    }
    ASSERT_EQ(orders.size(), 24u);
    double chi = 0, expected = runs / 24.0;
    for (const auto& entry : orders)
        chi += (entry.second - expected) * (entry.second - expected) / expected;
    EXPECT_LT(chi, 49.73) << "23 degrees of freedom, 0.1 %";

    // Drawn while the walk goes on: only what was found, none twice, all in the end.
    PassRestart(&pass, 77);
    std::vector<int64_t> drawn;
    for (uint32_t i = 0; i < 50; ++i) {
        PassAdd(&pass, i);
        if (i % 3 == 0) {
            int64_t item = PassNext(&pass);
            ASSERT_LE(item, int64_t(i)) << "an item not found yet";
            drawn.push_back(item);
        }
    }
    for (int64_t item; (item = PassNext(&pass)) >= 0;)
        drawn.push_back(item);
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(drawn.size(), 50u);
    for (int64_t i = 0; i < 50; ++i)
        EXPECT_EQ(drawn[size_t(i)], i);
    PassFree(&pass);
    EXPECT_EQ(pass.order, nullptr);
}

// The entry an arriving picture fills: of those the sheet has left, the one
// it reaches first going on from the one it shows, never that one.
TEST(EntryToFill, TheLeftEntryTheSheetReachesSoonest) {
    struct Case {
        int shown, count;
        uint32_t left;
        int entry;
    };
    auto bits = [](std::initializer_list<int> entries) {
        uint32_t left = 0;
        for (int e : entries)
            left |= uint32_t(1) << e;
        return left;
    };
    const Case cases[] = {
        {5, 10, 0, -1},                 // none left
        {5, 10, bits({4}), 4},          // the one just left
        {5, 10, bits({2, 4}), 2},       // 6..9, 1, 2 comes before 4
        {5, 10, bits({4, 6}), 6},       // the next one first
        {9, 10, bits({8, 1}), 1},       // round past the end to 1
        {5, 10, bits({5}), -1},         // the one shown is never filled
        {-1, 10, bits({9, 3}), 3},      // before the first change: from 1
        {2, 4, bits({1, 3}), 3},        // a smaller table
        {1, 2, bits({1}), -1},          // one picture: it is always shown
        {3, 10, bits({0, 10, 11}), -1}, // the font and beyond the table are no entries
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryToFill(c.shown, c.count, c.left), c.entry)
            << "shown " << c.shown << " of " << c.count << ", left " << c.left;
}
