// The user's own pictures as texture images, decoded from files made here:
// every format and layout the loader takes (PNG with and without alpha, grey,
// palette, 16-bit; JPEG; BMP top-down and bottom-up, 8, 24 and 32 bits; a
// 1 x 1, a 3000 x 10, a photo wider than tall) checked for its crop,
// orientation, colours and alpha; and the files it refuses, with their reasons.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "fixtures.h"
#include "resources/resources.h"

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
