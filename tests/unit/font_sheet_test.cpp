// The committed pictures: standard BMP files of the size the loader reads,
// a glyph sheet that follows the overlay's cell layout and its sampling
// shift, and the two sheet pictures with and without their black holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "fixtures.h"
#include "resources/resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const AssetNames[] = {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"};

Bytes Asset(const char* name) {
    return ReadFileBytes(std::string(ONDREL_ASSETS) + "/" + name);
}

uint32_t Field(const Bytes& file, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | file[at + size_t(i)];
    return value;
}

struct Pixel {
    int b, g, r;
    int Max() const { return std::max(r, std::max(g, b)); }
    int Mean() const { return (r + g + b) / 3; }
};

// Stored row k (the file's order), pixel j.
Pixel StoredPixel(const Bytes& file, int k, int j) {
    const unsigned char* p = &file[size_t(BmpPixelOffset) + (size_t(k) * BmpSide + size_t(j)) * 3];
    return {p[0], p[1], p[2]};
}

// The glyph sheet: 16 x 8 cells of 8 pixels by 16 stored rows, cell g holding code 32 + g.
constexpr int CellWidth = 8, CellHeight = 16;
// Ink that survives the overlay's alpha test (alpha = mean of the channels, > 0.1).
constexpr int VisibleMean = 26;

Pixel CellPixel(const Bytes& font, int code, int row, int column) {
    int g = code - 32;
    return StoredPixel(font, g / 16 * CellHeight + row, g % 16 * CellWidth + column);
}

// First and last stored row of a cell holding visible ink, -1 when none.
std::pair<int, int> InkRows(const Bytes& font, int code) {
    int first = -1, last = -1;
    for (int row = 0; row < CellHeight; ++row)
        for (int column = 0; column < CellWidth; ++column)
            if (CellPixel(font, code, row, column).Mean() >= VisibleMean) {
                if (first < 0) first = row;
                last = row;
            }
    return {first, last};
}

} // namespace

TEST(Assets, EachIsAStandard128By128TwentyFourBitBmp) {
    for (const char* name : AssetNames) {
        Bytes file = Asset(name);
        ASSERT_EQ(file.size(), size_t(BmpPixelOffset) + BmpPixelBytes) << name;
        struct Expected {
            const char* field;
            size_t at;
            int size;
            uint32_t value;
        } fields[] = {
            {"signature", 0, 2, 'B' | 'M' << 8},
            {"file size", 2, 4, 49206},
            {"pixel offset", 10, 4, 54},
            {"info header size", 14, 4, 40},
            {"width", 18, 4, 128},
            {"height (bottom-up)", 22, 4, 128},
            {"planes", 26, 2, 1},
            {"bits per pixel", 28, 2, 24},
            {"compression", 30, 4, 0},
        };
        for (const Expected& f : fields)
            EXPECT_EQ(Field(file, f.at, f.size), f.value) << name << ": " << f.field;
    }
}

// The overlay samples each cell about 1.3 texels right and down: ink in a
// cell's first two columns or first two stored rows would be cut off or
// show in the neighbouring glyph. The space and codes 128 to 159 (the line
// feed ending some messages lands there) must draw nothing.
TEST(FontSheet, CellsFollowTheLayoutAndKeepTheSampledMarginsBlack) {
    Bytes font = Asset("font.bmp");
    ASSERT_EQ(font.size(), size_t(BmpPixelOffset) + BmpPixelBytes);
    for (int code = 32; code < 160; ++code) {
        bool printable = code >= 33 && code <= 126;
        int inked = 0, solid = 0;
        for (int row = 0; row < CellHeight; ++row)
            for (int column = 0; column < CellWidth; ++column) {
                Pixel p = CellPixel(font, code, row, column);
                if (row < 2 || column < 2 || !printable) {
                    ASSERT_EQ(p.Max(), 0) << "code " << code << ", row " << row << ", column "
                                          << column << " must be black";
                }
                inked += p.Mean() >= VisibleMean;
                solid += p.Mean() >= 200;
            }
        if (printable) {
            EXPECT_GE(inked, 2) << "code " << code << " has no visible glyph";
            EXPECT_GE(solid, 1) << "code " << code << " has no solid ink";
        }
    }
    // Light ink: grey levels, no tint.
    for (int k = 0; k < BmpSide; ++k)
        for (int j = 0; j < BmpSide; ++j) {
            Pixel p = StoredPixel(font, k, j);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << "stored row " << k << ", pixel " << j;
        }
}

// Glyphs that are all different, and each the right way up in its cell: a
// sheet written in the wrong row order, or shifted by a cell, fails here.
TEST(FontSheet, GlyphsAreDistinctAndUpright) {
    Bytes font = Asset("font.bmp");
    ASSERT_EQ(font.size(), size_t(BmpPixelOffset) + BmpPixelBytes);
    auto cell = [&font](int code) {
        Bytes texels;
        for (int row = 0; row < CellHeight; ++row)
            for (int column = 0; column < CellWidth; ++column)
                texels.push_back(uint8_t(CellPixel(font, code, row, column).Mean()));
        return texels;
    };
    for (int a = 33; a <= 126; ++a)
        for (int b = a + 1; b <= 126; ++b)
            EXPECT_NE(cell(a), cell(b)) << "codes " << a << " and " << b << " look the same";

    // Where the ink sits vertically, in stored rows of the cell (row 0 is the top).
    struct Case {
        char glyph;
        int firstAtLeast, firstAtMost, lastAtLeast, lastAtMost;
    } cases[] = {
        {'\'', 2, 5, 2, 8},    // high
        {'"', 2, 5, 2, 8},     // high
        {'^', 2, 5, 2, 8},     // high
        {'-', 6, 11, 6, 11},   // middle
        {'.', 8, 13, 10, 13},  // on the baseline
        {'_', 12, 15, 12, 15}, // below the baseline
        {'a', 5, 8, 10, 13},   // x-height, no descender
        {'g', 5, 8, 13, 15},   // descender
        {'p', 5, 8, 13, 15},   // descender
        {'T', 2, 5, 10, 13},   // capital on the baseline
    };
    for (const Case& c : cases) {
        auto [first, last] = InkRows(font, c.glyph);
        EXPECT_GE(first, c.firstAtLeast) << c.glyph;
        EXPECT_LE(first, c.firstAtMost) << c.glyph;
        EXPECT_GE(last, c.lastAtLeast) << c.glyph;
        EXPECT_LE(last, c.lastAtMost) << c.glyph;
    }
}

// The first picture is loaded with threshold 10: its near-black texels become
// holes through which the stars show, so the background must stay below 10.
TEST(Pictures, MorvashIsABrightMotifOnBlack) {
    Bytes file = Asset("morvash128.bmp");
    ASSERT_EQ(file.size(), size_t(BmpPixelOffset) + BmpPixelBytes);
    int motif = 0, bright = 0;
    for (int k = 0; k < BmpSide; ++k)
        for (int j = 0; j < BmpSide; ++j) {
            Pixel p = StoredPixel(file, k, j);
            motif += p.Max() >= 10;
            bright += p.Max() >= 200;
            bool corner = (k < 12 || k >= BmpSide - 12) && (j < 12 || j >= BmpSide - 12);
            if (corner) {
                ASSERT_LT(p.Max(), 10) << "stored row " << k << ", pixel " << j;
            }
        }
    const int all = BmpSide * BmpSide;
    EXPECT_GT(motif, all / 4) << "too little motif";
    EXPECT_GT(all - motif, all / 4) << "too few holes";
    EXPECT_GT(bright, all / 8) << "the motif is not bright";
}

// The second picture is loaded opaque everywhere and should have no holes.
TEST(Pictures, TiskcolorHasNoNearBlackTexel) {
    Bytes file = Asset("tiskcolor128.bmp");
    ASSERT_EQ(file.size(), size_t(BmpPixelOffset) + BmpPixelBytes);
    int coloured = 0;
    for (int k = 0; k < BmpSide; ++k)
        for (int j = 0; j < BmpSide; ++j) {
            Pixel p = StoredPixel(file, k, j);
            ASSERT_GE(p.Max(), 10) << "stored row " << k << ", pixel " << j;
            coloured += p.Max() - std::min(p.r, std::min(p.g, p.b)) >= 40;
        }
    EXPECT_GT(coloured, BmpSide * BmpSide / 2) << "not a colour picture";
}
