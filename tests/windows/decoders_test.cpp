// The pictures' decoders as the Windows build links them (libjpeg-turbo with
// its SIMD code and libwebp, built from Debian's sources with MinGW): a JPEG
// in each of the eight EXIF orientations comes out upright, mirrors included,
// through the reduced-scale decode a large photo takes; WebP, lossy and
// lossless with its alpha; and both on threads of their own at once, as the
// program decodes (std::thread from MinGW's posix thread model, linked in
// statically). The files are written here with the same libraries.
#include <cstdio> // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>

#include "resources/resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    int r, g, b, a; // -1: not checked
};
constexpr Rgba Red{255, 0, 0, -1}, Green{0, 255, 0, -1}, Blue{0, 0, 255, -1},
    White{255, 255, 255, -1};

// Red, green / blue, white quadrants, top row first; the top left one has
// alpha 0 when there is alpha.
Bytes Quadrants(int side, int channels) {
    Bytes pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool right = x >= side / 2, bottom = y >= side / 2;
            Rgba c = bottom ? (right ? White : Blue) : (right ? Green : Red);
            pixels.insert(pixels.end(),
                          {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b});
            if (channels == 4) pixels.push_back(right || bottom ? 255 : 0);
        }
    return pixels;
}

// An APP1 segment's data with a little-endian TIFF header and an IFD0 of one
// entry, the Orientation (tag 0x0112, one SHORT).
Bytes ExifOrientation(int orientation) {
    Bytes data = {'E', 'x', 'i',  'f',  0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, // IFD0 at 8
                  1,   0,   0x12, 0x01, 3, 0, 1,   0,   0,  0,             // one SHORT
                  0,   0,   0,    0,    0, 0, 0,   0}; // its value, then no next IFD
    data[24] = (unsigned char)orientation;
    return data;
}

Bytes Jpeg(int side, const Bytes& app1) {
    Bytes rgb = Quadrants(side, 3);
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = c.image_height = JDIMENSION(side);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (!app1.empty()) jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[size_t(c.next_scanline) * size_t(side) * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes file(out, out + size);
    free(out);
    return file;
}

Bytes Webp(int side, bool lossless) {
    Bytes pixels = Quadrants(side, lossless ? 4 : 3);
    uint8_t* out = nullptr;
    size_t size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), side, side, side * 4, &out)
                           : WebPEncodeRGB(pixels.data(), side, side, side * 3, 90, &out);
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

// The decoded square's quadrants, top left, top right, bottom left, bottom
// right, each checked at its centre.
void ExpectQuadrants(const Bytes& file, const Rgba (&want)[4], int tolerance) {
    const int side = 64; // a quarter of the files' 256: libjpeg-turbo's 1/4 scale
    Bytes rgba(size_t(side) * side * 4, 0xAB);
    const char* reason = DecodePicture(file.data(), file.size(), side, rgba.data());
    ASSERT_EQ(reason, nullptr) << reason;
    const char* names[4] = {"top left", "top right", "bottom left", "bottom right"};
    for (int q = 0; q < 4; ++q) {
        int x = side / 4 + (q % 2) * side / 2, y = side / 4 + (q / 2) * side / 2;
        const unsigned char* p = &rgba[(size_t(y) * side + size_t(x)) * 4];
        int have[4] = {p[0], p[1], p[2], p[3]};
        int expected[4] = {want[q].r, want[q].g, want[q].b, want[q].a};
        for (int i = 0; i < 4; ++i) {
            if (expected[i] < 0) continue;
            EXPECT_NEAR(have[i], expected[i], i == 3 ? 0 : tolerance)
                << names[q] << ", channel " << i;
        }
    }
}

} // namespace

TEST(WindowsDecoders, AJpegInEachExifOrientationComesOutUpright) {
    const struct {
        int orientation; // 0: no EXIF segment
        Rgba shown[4];
    } cases[] = {
        {0, {Red, Green, Blue, White}}, {1, {Red, Green, Blue, White}},
        {2, {Green, Red, White, Blue}}, // mirrored left to right
        {3, {White, Blue, Green, Red}}, // turned by 180 degrees
        {4, {Blue, White, Red, Green}}, // mirrored top to bottom
        {5, {Red, Blue, Green, White}}, // rows and columns swapped
        {6, {Blue, Red, White, Green}}, // turned a quarter clockwise
        {7, {White, Green, Blue, Red}}, // swapped across the other diagonal
        {8, {Green, White, Red, Blue}}, // turned a quarter anticlockwise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        ExpectQuadrants(Jpeg(256, c.orientation ? ExifOrientation(c.orientation) : Bytes()),
                        c.shown, 24);
    }
}

TEST(WindowsDecoders, WebpLossyAndLosslessWithItsAlpha) {
    {
        SCOPED_TRACE("lossy");
        ExpectQuadrants(Webp(256, false), {Red, Green, Blue, White}, 24);
    }
    {
        SCOPED_TRACE("lossless, the top left quadrant transparent");
        ExpectQuadrants(Webp(256, true),
                        {{-1, -1, -1, 0}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
                        0);
    }
}

TEST(WindowsDecoders, DecodeOnSeveralThreadsAtOnceAsOnOne) {
    const int side = 64;
    const Bytes files[] = {Jpeg(256, ExifOrientation(6)), Webp(256, false), Webp(256, true)};
    std::vector<Bytes> alone;
    for (const Bytes& file : files) {
        alone.emplace_back(size_t(side) * side * 4);
        ASSERT_EQ(DecodePicture(file.data(), file.size(), side, alone.back().data()), nullptr);
    }
    // Each thread decodes every file a few times over; a damaged file's
    // reason comes back too, on the thread that asked.
    const Bytes damaged(files[0].begin(), files[0].begin() + 200);
    constexpr int Threads = 4, Rounds = 5;
    std::vector<int> mismatches(Threads, 0), reasonless(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            Bytes rgba(size_t(side) * side * 4);
            for (int round = 0; round < Rounds; ++round) {
                for (size_t f = 0; f < alone.size(); ++f)
                    if (DecodePicture(files[f].data(), files[f].size(), side, rgba.data()) ||
                        rgba != alone[f])
                        ++mismatches[size_t(t)];
                const char* reason =
                    DecodePicture(damaged.data(), damaged.size(), side, rgba.data());
                if (!reason || !*reason) ++reasonless[size_t(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
        EXPECT_EQ(reasonless[size_t(t)], 0) << "thread " << t;
    }
}
