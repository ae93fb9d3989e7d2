// The BMP decoder on byte strings and the bounded file reader on real files:
// row order, channel order, both alpha rules with their signed arithmetic,
// missing bytes, and headers that are never consulted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"
#include "resources/resources.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr size_t RowBytes = BmpSide * 3;

struct Texel {
    int r, g, b, a;
    bool operator==(const Texel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Texel& t) {
    return out << "(" << t.r << ", " << t.g << ", " << t.b << ", " << t.a << ")";
}

Texel At(const Bytes& rgba, int row, int column) {
    const unsigned char* p = &rgba[(size_t(row) * BmpSide + size_t(column)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Bytes Decode(const Bytes& pixels, int alphaValue, int threshold) {
    Bytes rgba(TextureImageBytes, 0xAB);
    DecodeBmpPixels(pixels.data(), pixels.size(), alphaValue, threshold, rgba.data());
    return rgba;
}

// A standard 14 + 40 byte header for a 128-wide 24-bit picture of the given height.
Bytes Header(int32_t height) {
    Bytes h(54, 0);
    auto put = [&h](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            h[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    put(2, 54 + BmpPixelBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, BmpSide, 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, BmpPixelBytes, 4);
    return h;
}

// Pixel bytes that differ from texel to texel, so a misplaced row, column or
// channel shows.
Bytes PatternPixels() {
    Bytes pixels(BmpPixelBytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + i / RowBytes * 13);
    return pixels;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A decoder that kept the file's row order would show the picture upside down;
// one that mixed up columns or channels would scramble or tint it.
TEST(BmpDecode, FirstStoredRowLandsAtTheHighEndOfTAndColumnsKeepTheirOrder) {
    Bytes pixels(BmpPixelBytes, 0);
    for (size_t i = 0; i < RowBytes; i += 3)
        pixels[i + 2] = 255; // first stored row: red
    for (size_t i = BmpPixelBytes - RowBytes; i < BmpPixelBytes; i += 3)
        pixels[i + 1] = 255;                    // last stored row: green
    const size_t marker = 5 * RowBytes + 7 * 3; // stored row 5, pixel 7
    pixels[marker] = 10;                        // blue
    pixels[marker + 1] = 20;                    // green
    pixels[marker + 2] = 30;                    // red

    Bytes rgba = Decode(pixels, 250, 0);
    for (int column = 0; column < BmpSide; ++column) {
        ASSERT_EQ(At(rgba, 127, column), (Texel{255, 0, 0, 250})) << "column " << column;
        ASSERT_EQ(At(rgba, 0, column), (Texel{0, 255, 0, 250})) << "column " << column;
    }
    EXPECT_EQ(At(rgba, 122, 7), (Texel{30, 20, 10, 250}));
    EXPECT_EQ(At(rgba, 122, 6), (Texel{0, 0, 0, 250}));
    EXPECT_EQ(At(rgba, 122, 8), (Texel{0, 0, 0, 250}));

    // Every texel of a varied picture, against the mapping written out.
    Bytes pattern = PatternPixels();
    rgba = Decode(pattern, 250, 0);
    for (int k = 0; k < BmpSide; ++k)
        for (int j = 0; j < BmpSide; ++j) {
            const unsigned char* p = &pattern[size_t(k) * RowBytes + size_t(j) * 3];
            ASSERT_EQ(At(rgba, 127 - k, j), (Texel{p[2], p[1], p[0], 250}))
                << "stored row " << k << ", pixel " << j;
        }
}

// The alpha rules use signed arithmetic and store the low 8 bits: a faulty
// rounding, comparison or a clamp instead of a wrap shows in one of these.
TEST(BmpDecode, AlphaRules) {
    struct Case {
        uint8_t b, g, r;
        int alphaValue, threshold;
        int alpha;
    } cases[] = {
        {30, 60, 90, -1, 0, 60},      // mean
        {1, 1, 2, -1, 0, 1},          // 4 / 3 truncated
        {2, 2, 1, -1, 0, 1},          // the same sum in other channels
        {255, 255, 255, -1, 0, 255},  // white opaque
        {0, 0, 0, -1, 0, 0},          // black transparent
        {0, 0, 0, -7, 99, 0},         // any negative value selects the mean rule
        {9, 9, 9, 250, 10, 0},        // all below the threshold
        {9, 9, 10, 250, 10, 250},     // red reaches it
        {10, 9, 9, 250, 10, 250},     // blue reaches it
        {9, 10, 9, 250, 10, 250},     // green reaches it
        {0, 0, 0, 250, 0, 250},       // threshold 0: black too
        {0, 0, 0, 300, 0, 44},        // low 8 bits of 300
        {0, 0, 0, 256, 0, 0},         // low 8 bits of 256
        {0, 0, 0, 0, 0, 0},           // alpha value 0 is the threshold rule, giving 0
        {200, 200, 200, 250, 201, 0}, // threshold above every channel
    };
    for (const Case& c : cases) {
        Bytes pixels(BmpPixelBytes, 0);
        pixels[0] = c.b;
        pixels[1] = c.g;
        pixels[2] = c.r;
        Bytes rgba = Decode(pixels, c.alphaValue, c.threshold);
        EXPECT_EQ(At(rgba, 127, 0), (Texel{c.r, c.g, c.b, c.alpha}))
            << "pixel " << int(c.b) << "," << int(c.g) << "," << int(c.r) << " alpha value "
            << c.alphaValue << " threshold " << c.threshold;
    }
}

// Bytes past the end of the data read as -1: 255 in the colour, -1 in the
// alpha rules. A decoder that read past the end would trip the sanitizer; one
// that zero-filled would give black.
TEST(BmpDecode, MissingBytesCountAsMinusOne) {
    struct Case {
        int alphaValue, threshold;
        int alpha;
    } rules[] = {{-1, 0, 255}, {250, 0, 0}, {250, 10, 0}};
    for (const Case& rule : rules) {
        Bytes rgba = Decode(Bytes(), rule.alphaValue, rule.threshold);
        for (int row = 0; row < BmpSide; ++row)
            for (int column = 0; column < BmpSide; ++column)
                ASSERT_EQ(At(rgba, row, column), (Texel{255, 255, 255, rule.alpha}))
                    << "alpha value " << rule.alphaValue << " threshold " << rule.threshold;
    }

    // Data ending in the middle of the second pixel: blue 200 present, green and red missing.
    Bytes pixels = {1, 2, 3, 200};
    struct Partial {
        int alphaValue, threshold;
        Texel second;
    } partial[] = {
        {-1, 0, {255, 255, 200, 66}}, // (200 - 1 - 1) / 3
        {250, 10, {255, 255, 200, 250}},
        {250, 201, {255, 255, 200, 0}}, // -1 never reaches a threshold
    };
    for (const Partial& p : partial) {
        Bytes rgba = Decode(pixels, p.alphaValue, p.threshold);
        EXPECT_EQ(At(rgba, 127, 0).r, 3);
        EXPECT_EQ(At(rgba, 127, 1), p.second) << "alpha value " << p.alphaValue;
        EXPECT_EQ(At(rgba, 127, 2), (Texel{255, 255, 255, p.alphaValue < 0 ? 255 : 0}));
    }
    // Mean of two missing bytes and a zero: -2 / 3 truncates toward zero.
    Bytes rgba = Decode(Bytes{0}, -1, 0);
    EXPECT_EQ(At(rgba, 127, 0), (Texel{255, 255, 0, 0}));
}

TEST(BmpDecode, BytesBeyondThePixelDataAreIgnored) {
    Bytes pixels = PatternPixels();
    Bytes longer = pixels;
    longer.resize(BmpPixelBytes + 1000, 0xEE);
    EXPECT_EQ(Decode(longer, -1, 0), Decode(pixels, -1, 0));
}

// The file reader: the header is skipped unread, reading stops at 49,152
// bytes, a short file reads like short data, and a missing file changes nothing.
TEST(BmpFile, ReadsPixelDataFromByte54WhateverTheHeaderSays) {
    TempDir dir;
    Bytes pixels = PatternPixels();
    Bytes expected = Decode(pixels, 250, 10);

    Bytes junkHeader(54, 0x5A);
    struct Case {
        const char* name;
        Bytes contents;
    } cases[] = {
        {"bottom-up.bmp", Concat(Header(128), pixels)},
        {"top-down.bmp", Concat(Header(-128), pixels)},
        {"junk-header.bmp", Concat(junkHeader, pixels)},
        {"trailing.bmp", Concat(Concat(Header(128), pixels), Bytes(5000, 0xEE))},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write(c.name, c.contents);
        Bytes rgba(TextureImageBytes, 0);
        ASSERT_TRUE(ReadBmpFile(path.c_str(), 250, 10, rgba.data())) << c.name;
        EXPECT_EQ(rgba, expected) << c.name;
    }
}

TEST(BmpFile, ShortFilesReadMissingBytesAsMinusOne) {
    TempDir dir;
    Bytes pixels = {1, 2, 3, 200};
    struct Case {
        const char* name;
        Bytes contents;
        Bytes data; // the pixel bytes the file holds
    } cases[] = {
        {"empty.bmp", Bytes(), Bytes()},
        {"part-header.bmp", Bytes(20, 0x42), Bytes()},
        {"header-only.bmp", Header(128), Bytes()},
        {"mid-pixel.bmp", Concat(Header(128), pixels), pixels},
        {"one-row-short.bmp", Concat(Header(128), Bytes(BmpPixelBytes - RowBytes, 7)),
         Bytes(BmpPixelBytes - RowBytes, 7)},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write(c.name, c.contents);
        for (int alphaValue : {-1, 250}) {
            Bytes rgba(TextureImageBytes, 0);
            ASSERT_TRUE(ReadBmpFile(path.c_str(), alphaValue, 10, rgba.data())) << c.name;
            EXPECT_EQ(rgba, Decode(c.data, alphaValue, 10)) << c.name;
        }
    }
    // Spelled out for the header-only file, in case decoder and reader agree on a fault.
    Bytes rgba(TextureImageBytes, 0);
    ASSERT_TRUE(ReadBmpFile(dir.Write("again.bmp", Header(128)).c_str(), -1, 0, rgba.data()));
    EXPECT_EQ(At(rgba, 64, 64), (Texel{255, 255, 255, 255}));
}

// A reader that followed the file's end instead of the picture's size would
// run past its buffer on a large file.
TEST(BmpFile, ReadingIsBoundedOnALargeFile) {
    TempDir dir;
    Bytes contents = Concat(Header(128), PatternPixels());
    contents.resize(1 << 20, 0xEE);
    Bytes rgba(TextureImageBytes, 0xAB);
    ASSERT_TRUE(ReadBmpFile(dir.Write("large.bmp", contents).c_str(), 250, 10, rgba.data()));
    EXPECT_EQ(rgba, Decode(PatternPixels(), 250, 10));
}

TEST(BmpFile, AFileThatCannotBeOpenedLeavesTheImageAlone) {
    TempDir dir;
    Bytes rgba(TextureImageBytes, 0xAB);
    const std::string missing = dir.path() + "/missing.bmp";
    EXPECT_FALSE(ReadBmpFile(missing.c_str(), -1, 0, rgba.data()));
    EXPECT_EQ(rgba, Bytes(TextureImageBytes, 0xAB));
}
