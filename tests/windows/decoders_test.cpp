// The pictures' decoders as the Windows build links them (libjpeg-turbo with
// its SIMD code, libwebp, and libheif with libde265 and dav1d, built from
// Debian's sources with MinGW) on several threads at once, as the program
// decodes: std::thread from MinGW's posix thread model, linked in statically,
// and each decoder's state and a refusal's reason kept per thread. (Their
// pictures, the eight EXIF orientations and WebP among them, are checked by
// tests/unit's picture tests, which this build runs too.) The JPEG and WebP
// files are written here with the same libraries; the HEIC and AVIF ones, in
// each of the eight orientations, by libheif's encoders on Linux
// (heif_writer.cpp, run by scripts/windows before these tests), as this
// build's libheif has none.
#include <cstdio> // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>

#include "pictures/pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

// Red, green / blue, white quadrants, top row first; the top left one has
// alpha 0 when there is alpha.
Bytes Quadrants(int side, int channels) {
    Bytes pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool right = x >= side / 2, bottom = y >= side / 2;
            Rgb c = bottom ? (right ? White : Blue) : (right ? Green : Red);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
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

// A file heif_writer.cpp wrote; empty when there is none.
Bytes HeifFixture(const std::string& name) {
    std::ifstream in(std::string(HEIF_FIXTURES_FOLDER) + "\\" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Each of the eight orientations as irot/imir, HEVC and AV1, and a 10-bit
// HEVC: the picture's centre square upright, its quadrants where they are
// shown (a turn not applied would show two of them swapped or mirrored).
TEST(WindowsDecoders, HeicAndAvifStandUprightInEachOrientation) {
    std::vector<std::string> names = {"10-bit.heic"};
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const char* extension : {".heic", ".avif"})
            names.push_back(std::to_string(orientation) + extension);
    const int side = 32;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(HEIF_FIXTURES_FOLDER) + "\\" + name;
        Bytes rgba(size_t(side) * side * 4);
        const char* reason = ReadPictureFile(path.c_str(), side, rgba.data());
        ASSERT_EQ(reason, nullptr) << reason;
        const struct {
            int x, y;
            Rgb colour;
        } spots[] = {{8, 8, Red}, {24, 8, Green}, {8, 24, Blue}, {24, 24, White}};
        for (const auto& s : spots) {
            const unsigned char* p = &rgba[(size_t(s.y) * side + size_t(s.x)) * 4];
            SCOPED_TRACE(testing::Message() << "at " << s.x << ", " << s.y << ": " << int(p[0])
                                            << " " << int(p[1]) << " " << int(p[2]));
            EXPECT_NEAR(p[0], s.colour.r, 40);
            EXPECT_NEAR(p[1], s.colour.g, 40);
            EXPECT_NEAR(p[2], s.colour.b, 40);
            EXPECT_EQ(p[3], 250); // opaque, as the program keeps a picture without alpha
        }
    }
}

TEST(WindowsDecoders, DecodeOnSeveralThreadsAtOnceAsOnOne) {
    const int side = 64;
    const Bytes files[] = {Jpeg(256, ExifOrientation(6)), Webp(256, false), Webp(256, true),
                           HeifFixture("6.heic"), HeifFixture("8.avif")};
    ASSERT_FALSE(files[3].empty() || files[4].empty())
        << "no HEIC or AVIF in " HEIF_FIXTURES_FOLDER;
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
