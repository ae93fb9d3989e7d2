// The pictures phones and cameras make, decoded from files written here by
// the real encoders: HEIC and AVIF (libheif's x265 and libaom) turned and
// mirrored, with alpha, 10-bit, as a grid of tiles; a PNG's eXIf and a
// WebP's EXIF orientation; embedded ICC profiles (JPEG, PNG, WebP, HEIF)
// turned into sRGB, a broken one ignored; a JPEG decoded at a DCT scale and
// cropped while decoding; the hostile HEIF files; a stop mid-decode; the
// texture's mip levels.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <webp/encode.h>
#include <stb_image_resize.h>
#include <algorithm>

#include "fixtures.h"
#include "heif_fixtures.h"
#include "pictures/pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;
using heif_fixtures::Picture;

struct Rgba {
    int r, g, b, a;
};
constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255};

// Red, green / blue, white quadrants of a w x h picture, each rotated and
// mirrored as a picture stored with that EXIF orientation is: shown upright,
// it is the plain quadrants. `colour` tells what each stored pixel holds.
Bytes StoredFor(int orientation, int w, int h, const std::function<Rgba(int, int)>& shown) {
    Bytes rgba(size_t(w) * size_t(h) * 4);
    // Shown size: swapped for 5 to 8.
    const bool swap = orientation >= 5;
    const int sw = swap ? h : w, sh = swap ? w : h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where stored (x, y) lands when shown, the inverse of OrientSquare's table.
            int X = x, Y = y;
            switch (orientation) {
            case 2:
                X = w - 1 - x;
                break;
            case 3:
                X = w - 1 - x, Y = h - 1 - y;
                break;
            case 4:
                Y = h - 1 - y;
                break;
            case 5:
                X = y, Y = x;
                break;
            case 6:
                X = h - 1 - y, Y = x;
                break;
            case 7:
                X = h - 1 - y, Y = w - 1 - x;
                break;
            case 8:
                X = y, Y = w - 1 - x;
                break;
            default:
                break;
            }
            Rgba c = shown(X * 1000 / sw, Y * 1000 / sh); // in thousandths of the shown picture
            unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b,
            p[3] = (unsigned char)c.a;
        }
    return rgba;
}
Rgba Quadrant(int u, int v) {
    bool right = u >= 500, bottom = v >= 500;
    return bottom ? (right ? White : Blue) : (right ? Green : Red);
}

Rgba At(const Bytes& rgba, int side, double u, double v) {
    int x = int(u * side), y = int(v * side);
    const unsigned char* p = &rgba[(size_t(y) * size_t(side) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The decoded image's quarters hold the quadrants' colours, within `tolerance`.
void ExpectQuadrants(const Bytes& rgba, int side, int tolerance, int alpha = 250) {
    const struct {
        double u, v;
        Rgba colour;
    } spots[] = {{0.25, 0.25, Red}, {0.75, 0.25, Green}, {0.25, 0.75, Blue}, {0.75, 0.75, White}};
    for (const auto& s : spots) {
        Rgba got = At(rgba, side, s.u, s.v);
        SCOPED_TRACE(testing::Message() << "at " << s.u << ", " << s.v << ": " << got.r << " "
                                        << got.g << " " << got.b << " " << got.a);
        EXPECT_NEAR(got.r, s.colour.r, tolerance);
        EXPECT_NEAR(got.g, s.colour.g, tolerance);
        EXPECT_NEAR(got.b, s.colour.b, tolerance);
        if (alpha >= 0) {
            EXPECT_EQ(got.a, alpha);
        }
    }
}

std::string Decoded(const Bytes& file, int side, Bytes* rgba) {
    rgba->assign(size_t(side) * size_t(side) * 4, 0);
    const char* reason = DecodePicture(file.data(), file.size(), side, rgba->data());
    return reason ? reason : "";
}

Bytes Heif(const Picture& picture, bool avif) {
    std::string error;
    Bytes file = heif_fixtures::Encode(picture, avif, &error);
    EXPECT_FALSE(file.empty()) << error;
    return file;
}

Picture QuadrantPicture(int orientation, int w, int h) {
    Picture p;
    p.width = w, p.height = h, p.orientation = orientation;
    p.rgba = StoredFor(orientation, w, h, Quadrant);
    return p;
}

// ---- Profiles ----------------------------------------------------------------

// Adobe RGB (1998) as Little CMS writes it: its primaries, D65, gamma 563/256.
Bytes AdobeRgbProfile() {
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(gamma);
    return bytes;
}
// The same with its tag table's count made huge: no tag can be found.
Bytes BrokenProfile() {
    Bytes bytes = AdobeRgbProfile();
    bytes[128] = bytes[129] = bytes[130] = bytes[131] = 0xFF;
    return bytes;
}

// Adobe RGB (200, 60, 40) is sRGB (232, 57, 34); taken as sRGB it stays 200.
constexpr Rgba AdobeRed{200, 60, 40, 255}, AsSrgb{232, 57, 34, 255};

Bytes Plain(int w, int h, Rgba c) {
    Bytes rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b,
                                 (unsigned char)c.a});
    return rgba;
}

Bytes Rgb(const Bytes& rgba) {
    Bytes rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

// libjpeg's compressor, the profile in APP2 segments split as it writes them.
Bytes Jpeg(int w, int h, const Bytes& rgba, const Bytes& profile, int quality = 98) {
    Bytes pixels = Rgb(rgba);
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
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!profile.empty()) jpeg_write_icc_profile(&cinfo, profile.data(), unsigned(profile.size()));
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

void AppendPng(png_structp png, png_bytep data, size_t size) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// libpng's writer: RGB, with an iCCP and an eXIf chunk when given.
Bytes Png(int w, int h, const Bytes& rgba, const Bytes& profile, const Bytes& exif) {
    Bytes pixels = Rgb(rgba), out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The broken profile is the point: libpng's own check of it is a warning.
    png_set_benign_errors(png, 1);
    if (!profile.empty())
        png_set_iCCP(png, info, "test", 0, profile.data(), png_uint_32(profile.size()));
    if (!exif.empty()) png_set_eXIf_1(png, info, png_uint_32(exif.size()), (png_bytep)exif.data());
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, &pixels[size_t(y) * size_t(w) * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void Put32Le(Bytes* out, uint32_t v) {
    out->insert(out->end(), {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                             (unsigned char)(v >> 24)});
}
// libwebp's lossless encoder, then its simple file wrapped as the extended
// format with ICCP and EXIF chunks, as a camera app writes them.
Bytes Webp(int w, int h, const Bytes& rgba, const Bytes& profile, const Bytes& exif) {
    Bytes pixels = Rgb(rgba);
    uint8_t* encoded = nullptr;
    size_t size = WebPEncodeLosslessRGB(pixels.data(), w, h, w * 3, &encoded);
    Bytes simple(encoded, encoded + size);
    WebPFree(encoded);
    Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    Put32Le(&body, 10);
    unsigned flags = (profile.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08);
    body.insert(body.end(), {(unsigned char)flags, 0, 0, 0});
    for (int side : {w - 1, h - 1})
        body.insert(body.end(),
                    {(unsigned char)side, (unsigned char)(side >> 8), (unsigned char)(side >> 16)});
    auto chunk = [&](const char* type, const Bytes& data) {
        body.insert(body.end(), type, type + 4);
        Put32Le(&body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1) body.push_back(0);
    };
    if (!profile.empty()) chunk("ICCP", profile);
    body.insert(body.end(), simple.begin() + 12, simple.end()); // its VP8L chunk
    if (!exif.empty()) chunk("EXIF", exif);
    Bytes file = {'R', 'I', 'F', 'F'};
    Put32Le(&file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A TIFF header and IFD0 holding only the Orientation, as eXIf and EXIF chunks hold it.
Bytes TiffWithOrientation(int orientation, bool big) {
    if (big)
        return {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, (unsigned char)orientation,
                0,    0,    0, 0,  0, 0};
    return {
        'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, (unsigned char)orientation,
        0,   0,   0,  0, 0, 0, 0};
}

} // namespace

// HEIC and AVIF of a landscape picture stored turned or mirrored (the
// quadrants as the viewer must see them after the turn), each of the eight
// written as irot/imir by libheif's encoder: upright after the decode, the
// crop taken from the turned picture.
TEST(DecodeHeif, StandsEachTurnAndMirrorUpright) {
    Bytes rgba;
    for (bool avif : {false, true})
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message()
                         << (avif ? "AVIF" : "HEIC") << ", orientation " << orientation);
            Picture picture = QuadrantPicture(orientation, orientation >= 5 ? 64 : 96,
                                              orientation >= 5 ? 96 : 64);
            // The shown picture is 96 x 64: sides beyond its centre square are yellow.
            picture.rgba = StoredFor(orientation, picture.width, picture.height, [](int u, int v) {
                if (u < 1000 / 6 || u >= 5000 / 6) return Rgba{255, 255, 0, 255};
                return Quadrant((u - 1000 / 6) * 3 / 2, v);
            });
            Bytes file = Heif(picture, avif);
            ASSERT_EQ(Decoded(file, 32, &rgba), "");
            ExpectQuadrants(rgba, 32, 40);
        }
}

// Alpha kept; a 10-bit picture brought to 8 bits (HEIC: see below); a 2 x 3 grid of one tile
// whose output crops the last column and row, put together in place; the
// file read from disk gives what memory gives.
TEST(DecodeHeif, KeepsAlphaTakesTenBitsAndPutsAGridTogether) {
    Bytes rgba;
    for (bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIC");
        // Debian's libaom asserts (and ends the process) when libheif gives it
        // an alpha plane or 10 bits: those two are written as HEIC only.
        if (!avif) {
            Picture seeThrough = QuadrantPicture(1, 64, 64);
            for (size_t i = 0; i < seeThrough.rgba.size();
                 i += 4) // the right half half transparent
                seeThrough.rgba[i + 3] = (i / 4) % 64 >= 32 ? 128 : 255;
            seeThrough.alpha = true;
            ASSERT_EQ(Decoded(Heif(seeThrough, avif), 32, &rgba), "");
            ExpectQuadrants(rgba, 32, 40, -1);
            EXPECT_NEAR(At(rgba, 32, 0.25, 0.5).a, 255, 8);
            EXPECT_NEAR(At(rgba, 32, 0.75, 0.5).a, 128, 8);

            Picture deep = QuadrantPicture(6, 64, 96);
            deep.bits = 10;
            ASSERT_EQ(Decoded(Heif(deep, avif), 32, &rgba), "");
            ExpectQuadrants(rgba, 32, 40);
        }

        // Tiles of 64 x 64 quadrants: the grid of 3 columns and 2 rows shows
        // 160 x 100 of them; its centre square starts at column 30.
        Bytes tile = Heif(QuadrantPicture(1, 64, 64), avif);
        Bytes grid = heif_fixtures::Grid(tile, 2, 3, 160, 100);
        ASSERT_FALSE(grid.empty());
        ASSERT_EQ(Decoded(grid, 100, &rgba), "");
        const struct {
            int x, y; // in the grid's pixels
            Rgba colour;
        } spots[] = {{40, 10, Green}, {80, 10, Red},    {110, 10, Green}, {40, 50, White},
                     {80, 90, Red},   {110, 56, White}, {45, 80, Green}};
        for (const auto& s : spots) {
            Rgba got = At(rgba, 100, (s.x - 30) / 100.0, s.y / 100.0);
            SCOPED_TRACE(testing::Message() << "grid pixel " << s.x << ", " << s.y);
            EXPECT_NEAR(got.r, s.colour.r, 40);
            EXPECT_NEAR(got.g, s.colour.g, 40);
            EXPECT_NEAR(got.b, s.colour.b, 40);
        }
        TempDir dir;
        std::string path = dir.Write(avif ? "grid.avif" : "grid.heic", grid);
        Bytes fromFile(rgba.size());
        ASSERT_EQ(ReadPictureFile(path.c_str(), 100, fromFile.data()), nullptr);
        EXPECT_EQ(fromFile, rgba);
    }
}

// Files made to cost unbounded work or to be read past their end: each
// refused with its reason before decoding, from memory and from a file alike.
TEST(DecodeHeif, RefusesHostileFilesWithTheirReasons) {
    Bytes heic = Heif(QuadrantPicture(1, 64, 64), false);
    Bytes avif = Heif(QuadrantPicture(1, 64, 64), true);
    Bytes claim = heic;
    heif_fixtures::ClaimSize(&claim, 30000, 30000);
    Bytes truncated(heic.begin(), heic.begin() + long(heic.size() * 2 / 3));
    Bytes headerOnly(heic.begin(), heic.begin() + 40);
    // 40 x 40 tiles: more items than a picture may hold.
    Bytes hugeGrid = heif_fixtures::Grid(avif, 40, 40, 2560, 2560);
    // A grid whose output claims 30000 x 30000 from a few tiles.
    Bytes claimedGrid = heif_fixtures::Grid(avif, 2, 2, 30000, 30000);
    Bytes brokenProfile;
    {
        Picture p = QuadrantPicture(1, 64, 64);
        p.profile = BrokenProfile();
        brokenProfile = Heif(p, false);
    }
    const struct {
        const char* name;
        const Bytes& bytes;
        const char* reason; // null: shown
    } cases[] = {
        // libheif's own side limit, set outright, refuses it as the header is read.
        {"HEIC claiming 30000 x 30000", claim, "beyond the decoder's limits"},
        {"HEIC cut at two thirds", truncated, "damaged or truncated"},
        {"HEIC of its first 40 bytes", headerOnly, "damaged or truncated"},
        {"AVIF grid of 40 x 40 tiles", hugeGrid, "1601 items (grid tiles), more than the 1024"},
        {"AVIF grid claiming 30000 x 30000", claimedGrid, "30000 x 30000 pixels, more than the 64"},
        {"HEIC with a profile of a broken tag table", brokenProfile, nullptr},
    };
    TempDir dir;
    Bytes rgba(32 * 32 * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        std::string fromMemory = Decoded(c.bytes, 32, &rgba);
        std::string path = dir.Write("hostile.heic", c.bytes);
        const char* reason = ReadPictureFile(path.c_str(), 32, rgba.data());
        EXPECT_EQ(reason ? reason : "", fromMemory);
        if (!c.reason) {
            EXPECT_EQ(fromMemory, "");
        } else {
            EXPECT_NE(fromMemory.find(c.reason), std::string::npos) << fromMemory;
        }
    }
}

// Sniffed by content, whatever the name says; the names a library walk takes.
TEST(DecodeHeif, IsToldByItsBrandsAndItsNames) {
    Bytes avif = Heif(QuadrantPicture(1, 16, 16), true);
    EXPECT_TRUE(IsHeif(avif.data(), avif.size()));
    const unsigned char mif1[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'x', 'x', 'x', 'x',
                                  0, 0, 0, 0,  'm', 'i', 'f', '1', 'm', 'i', 'a', 'f'};
    EXPECT_TRUE(IsHeif(mif1, sizeof mif1)) << "a compatible brand";
    const unsigned char mp4[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                 0, 0, 0, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
    EXPECT_FALSE(IsHeif(mp4, sizeof mp4)) << "a video";
    const unsigned char cut[] = {0,   0,   0,   12,  'f', 't', 'y', 'p',
                                 'x', 'x', 'x', 'x', 'a', 'v', 'i', 'f'};
    EXPECT_FALSE(IsHeif(cut, sizeof cut)) << "a brand past the box's own end";
    // A brand further in than a file's first bytes counts neither from
    // memory nor from a file (the fuzz target found the two disagreeing).
    Bytes late(200, 0xFF);
    const unsigned char box[] = {0, 0, 0, 200, 'f', 't', 'y', 'p', 'x', 'x', 'x', 'x'};
    std::copy(box, box + sizeof box, late.begin());
    std::memcpy(&late[100], "heic", 4);
    Bytes rgba;
    EXPECT_EQ(Decoded(late, 16, &rgba).rfind("not a picture this program reads", 0), 0u);
    TempDir dir;
    std::string path = dir.Write("late.heic", late);
    const char* reason = ReadPictureFile(path.c_str(), 16, rgba.data());
    EXPECT_EQ(reason ? reason : "", Decoded(late, 16, &rgba));
    for (const char* name : {"IMG_0001.HEIC", "a.heif", "b.avif", "c.Avif"})
        EXPECT_TRUE(HasPictureExtension(name)) << name;
    EXPECT_FALSE(HasPictureExtension("d.heics"));
}

// A PNG's eXIf and a WebP's EXIF chunk stand the picture as a JPEG's APP1 does,
// in either byte order; the stored pixels are the quadrants turned as each says.
TEST(DecodePicture, StandsAPngOrWebpAsItsExifOrientationSays) {
    Bytes rgba;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool big : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << orientation << (big ? " MM" : " II"));
            const int w = orientation >= 5 ? 40 : 60, h = orientation >= 5 ? 60 : 40;
            Bytes stored = StoredFor(orientation, w, h, [](int u, int v) {
                if (u < 1000 / 6 || u >= 5000 / 6) return Rgba{255, 255, 0, 255};
                return Quadrant((u - 1000 / 6) * 3 / 2, v);
            });
            Bytes tiff = TiffWithOrientation(orientation, big);
            for (bool png : {true, false}) {
                SCOPED_TRACE(png ? "PNG" : "WebP");
                Bytes file = png ? Png(w, h, stored, {}, tiff) : Webp(w, h, stored, {}, tiff);
                ASSERT_EQ(Decoded(file, 40, &rgba), "");
                ExpectQuadrants(rgba, 40, 2);
            }
        }
    // The JPEG's own "Exif\0\0" before the TIFF header, as some writers keep it.
    Bytes stored = StoredFor(6, 40, 40, Quadrant), exif = {'E', 'x', 'i', 'f', 0, 0};
    Bytes tiff = TiffWithOrientation(6, true);
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    ASSERT_EQ(Decoded(Webp(40, 40, stored, {}, exif), 40, &rgba), "");
    ExpectQuadrants(rgba, 40, 2);
}

// An Adobe RGB red of 200 shows 232 in every format that carries a profile;
// without one, or with a broken one, it shows as stored.
TEST(DecodePicture, TurnsAnEmbeddedProfileIntoSrgbAndIgnoresABrokenOne) {
    const Bytes adobe = AdobeRgbProfile(), broken = BrokenProfile();
    const Bytes pixels = Plain(32, 32, AdobeRed);
    struct Made {
        const char* format;
        std::function<Bytes(const Bytes& profile)> make;
        int tolerance; // lossy formats move the colour a little
    };
    const Made formats[] = {
        {"JPEG", [&](const Bytes& p) { return Jpeg(32, 32, pixels, p); }, 3},
        {"PNG", [&](const Bytes& p) { return Png(32, 32, pixels, p, {}); }, 1},
        {"WebP", [&](const Bytes& p) { return Webp(32, 32, pixels, p, {}); }, 1},
        {"HEIC",
         [&](const Bytes& p) {
             Picture picture;
             picture.width = picture.height = 32, picture.rgba = pixels, picture.profile = p;
             picture.lossless = true;
             return Heif(picture, false);
         },
         4},
        {"AVIF",
         [&](const Bytes& p) {
             Picture picture;
             picture.width = picture.height = 32, picture.rgba = pixels, picture.profile = p;
             picture.lossless = true;
             return Heif(picture, true);
         },
         4},
    };
    Bytes rgba;
    for (const Made& f : formats) {
        const struct {
            const char* name;
            const Bytes& profile;
            Rgba shown;
        } cases[] = {
            {"Adobe RGB", adobe, AsSrgb}, {"none", {}, AdobeRed}, {"broken", broken, AdobeRed}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << f.format << ", profile " << c.name);
            ASSERT_EQ(Decoded(f.make(c.profile), 16, &rgba), "");
            Rgba got = At(rgba, 16, 0.5, 0.5);
            EXPECT_NEAR(got.r, c.shown.r, f.tolerance + 2);
            EXPECT_NEAR(got.g, c.shown.g, f.tolerance + 2);
            EXPECT_NEAR(got.b, c.shown.b, f.tolerance + 2);
        }
    }
}

// Grey and CMYK profiles are not for the RGB pixels the decoders give, and a
// profile of random bytes is no profile: each leaves the pixels as they are.
TEST(ConvertToSrgb, LeavesPixelsAloneForAProfileItCannotUse) {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    Bytes greyProfile(size);
    cmsSaveProfileToMem(grey, greyProfile.data(), &size);
    cmsCloseProfile(grey);
    cmsFreeToneCurve(linear);
    Bytes noise(2000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned char)(i * 131 + 7);
    for (const Bytes* profile : {&greyProfile, &noise}) {
        Bytes pixels = {200, 60, 40, 10, 20, 30};
        EXPECT_FALSE(ConvertToSrgb(profile->data(), profile->size(), pixels.data(), 2, 3));
        EXPECT_EQ(pixels, (Bytes{200, 60, 40, 10, 20, 30}));
    }
    Bytes adobe = AdobeRgbProfile(), pixels = {200, 60, 40, 77};
    EXPECT_TRUE(ConvertToSrgb(adobe.data(), adobe.size(), pixels.data(), 1, 4));
    EXPECT_NEAR(pixels[0], 232, 2);
    EXPECT_EQ(pixels[3], 77) << "alpha kept";
}

// A large JPEG is decoded at a DCT scale and only its centre square's
// columns: its crop must still be the centre square, edge to edge, for
// sides at which the chosen scale and the blocks' edges fall differently.
TEST(DecodePicture, AJpegCroppedWhileDecodedKeepsTheCentreSquare) {
    Bytes rgba;
    for (int side : {32, 64, 100, 128}) {
        for (const auto& size : {std::pair<int, int>{1000, 600}, {600, 1000}, {777, 515}}) {
            const int w = size.first, h = size.second;
            SCOPED_TRACE(testing::Message() << w << " x " << h << " at " << side);
            // Magenta outside the centre square, a thin black frame at its edge.
            SquareCrop crop = CentreSquare(w, h);
            Bytes pixels;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sx = x - crop.x, sy = y - crop.y;
                    Rgba c = sx < 0 || sy < 0 || sx >= crop.side || sy >= crop.side
                                 ? Rgba{255, 0, 255, 255}
                                 : Quadrant(sx * 1000 / crop.side, sy * 1000 / crop.side);
                    pixels.insert(pixels.end(), {(unsigned char)c.r, (unsigned char)c.g,
                                                 (unsigned char)c.b, 255});
                }
            ASSERT_EQ(Decoded(Jpeg(w, h, pixels, {}, 95), side, &rgba), "");
            ExpectQuadrants(rgba, side, 40);
            // The outermost texels: no magenta from beyond the square.
            for (int i = 0; i < side; ++i)
                for (const Rgba& c : {At(rgba, side, i / double(side), 0),
                                      At(rgba, side, i / double(side), (side - 1.0) / side),
                                      At(rgba, side, 0, i / double(side)),
                                      At(rgba, side, (side - 1.0) / side, i / double(side))}) {
                    // A texel of the scaled picture may take in a few
                    // columns from beyond (a block straddles the edge), not more.
                    bool magenta = c.r > 200 && c.b > 200 && c.g < 60;
                    ASSERT_FALSE(magenta)
                        << "edge texel " << i << ": " << c.r << " " << c.g << " " << c.b;
                }
        }
    }
}

// A stop asked from the loader ends a decode within its loops, with its own
// reason, in each decoder that has one; unset again, the same file decodes.
TEST(DecodePicture, GivesUpWhenTheStopIsSet) {
    Bytes pixels = StoredFor(1, 64, 64, Quadrant);
    const struct {
        const char* name;
        Bytes file;
    } files[] = {{"JPEG", Jpeg(64, 64, pixels, {})},
                 {"PNG", Png(64, 64, pixels, {}, {})},
                 {"WebP", Webp(64, 64, pixels, {}, {})},
                 {"HEIC", Heif(QuadrantPicture(1, 64, 64), false)}};
    std::atomic<bool> stop{true};
    Bytes rgba;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        SetDecodeStop(&stop);
        EXPECT_EQ(Decoded(f.file, 32, &rgba), DecodeStoppedReason);
        SetDecodeStop(nullptr);
        EXPECT_EQ(Decoded(f.file, 32, &rgba), "");
    }
}

// Each level the 2 x 2 mean of the one above, rounded, down to 1 x 1; a
// level-0 of four colours ends as their mean, and nothing is written past
// the image's end.
TEST(MakePictureLevels, AveragesEachLevelFromTheOneAbove) {
    EXPECT_EQ(PictureLevelCount(1), 1);
    EXPECT_EQ(PictureLevelCount(1024), 11);
    EXPECT_EQ(PictureImageBytes(1), 4u);
    EXPECT_EQ(PictureImageBytes(4), (16u + 4u + 1u) * 4u);
    const int side = 8;
    Bytes image(PictureImageBytes(side) + 4, 0xAB); // a guard after the end
    Bytes level0 = StoredFor(1, side, side, Quadrant);
    std::copy(level0.begin(), level0.end(), image.begin());
    MakePictureLevels(image.data(), side);
    // Level 1 (4 x 4): the quadrants, whole.
    const unsigned char* level1 = image.data() + side * side * 4;
    EXPECT_EQ(level1[0], 255);
    EXPECT_EQ(level1[1], 0);
    EXPECT_EQ(level1[(3 * 4 + 3) * 4 + 2], 255);
    // Level 3 (1 x 1): the four colours' mean, (255 + 0 + 0 + 255) / 4 rounded.
    const unsigned char* last = image.data() + PictureImageBytes(side) - 4;
    EXPECT_EQ(last[0], 128);
    EXPECT_EQ(last[1], 128);
    EXPECT_EQ(last[2], 128);
    EXPECT_EQ(last[3], 255);
    EXPECT_EQ(image[PictureImageBytes(side)], 0xAB);
    // Odd values round to nearest: 1, 2, 2, 2 give 2 (7 / 4 = 1.75).
    Bytes tiny(PictureImageBytes(2));
    const unsigned char values[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i)
        std::memset(&tiny[size_t(i) * 4], values[i], 4);
    MakePictureLevels(tiny.data(), 2);
    EXPECT_EQ(tiny[16], 2);
}

// The scaler the decoders feed row by row: rows in order and in any order
// give the same texture, and both the area mean in linear light that
// stb_image_resize's box filter gives, for ratios whole and fractional,
// with and without alpha (a fully transparent texel's colour aside).
TEST(SquareScaler, AveragesRowsAsTheyComeAsStbsBoxFilterDoes) {
    for (int channels : {3, 4})
        for (const auto& sizes : {std::pair<int, int>{64, 16}, {100, 64}, {77, 77}, {1001, 13}}) {
            const int from = sizes.first, to = sizes.second;
            SCOPED_TRACE(testing::Message() << from << " to " << to << ", " << channels);
            Bytes square(size_t(from) * size_t(from) * size_t(channels));
            uint32_t x = 99;
            for (unsigned char& b : square) {
                x = x * 1664525u + 1013904223u;
                b = (unsigned char)(x >> 24);
            }
            const size_t row = size_t(from) * size_t(channels);
            Bytes inOrder(size_t(to) * size_t(to) * 4), anyOrder(inOrder.size());
            SquareScaler* scaler = NewSquareScaler(from, to, channels, true);
            ASSERT_NE(scaler, nullptr);
            for (int y = 0; y < from; ++y)
                ScaleSquareRow(scaler, y, &square[size_t(y) * row]);
            FinishSquareScaler(scaler, 250, inOrder.data());
            FreeSquareScaler(scaler);
            scaler = NewSquareScaler(from, to, channels, false);
            for (int k = 0; k < from; ++k) { // bottom up, odd rows first
                int y = k < from / 2 ? from - 1 - 2 * k : from - 1 - 2 * (k - from / 2) - 1;
                if (y < 0) y = 0;
                ScaleSquareRow(scaler, y, &square[size_t(y) * row]);
            }
            FinishSquareScaler(scaler, 250, anyOrder.data());
            FreeSquareScaler(scaler);
            Bytes stb(size_t(to) * size_t(to) * size_t(channels));
            ASSERT_TRUE(stbir_resize(square.data(), from, from, int(row), stb.data(), to, to,
                                     to * channels, STBIR_TYPE_UINT8, channels,
                                     channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0,
                                     STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                     STBIR_FILTER_BOX, STBIR_COLORSPACE_SRGB, nullptr));
            int worst = 0, worstStb = 0;
            for (size_t i = 0; i < inOrder.size(); ++i) {
                worst = std::max(worst, std::abs(inOrder[i] - anyOrder[i]));
                size_t texel = i / 4, c = i % 4;
                if (c == 3 && channels == 3) continue;
                if (channels == 4 && inOrder[texel * 4 + 3] < 8 && c < 3) continue;
                worstStb =
                    std::max(worstStb, std::abs(inOrder[i] - stb[texel * size_t(channels) + c]));
            }
            EXPECT_LE(worst, 1) << "in order against any order";
            EXPECT_LE(worstStb, 2) << "against stb_image_resize";
            if (channels == 3) {
                for (size_t i = 3; i < inOrder.size(); i += 4)
                    ASSERT_EQ(inOrder[i], 250);
            }
        }
}
