// The real program with pictures of the user's own: a PNG's colours on the
// sheet, upright; a folder's three pictures all shown as the sheet changes
// (its 30 seconds passed quickly under faketime, the program unchanged);
// files that cannot be shown, each left out with one line while the rest runs;
// nine large photos that never hold up the frames or the end; and a library
// larger than the sheet, every picture in turn as it changes and vanishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <webp/encode.h>
#include <zlib.h>

#include "e2e.h"
#include "heif_fixtures.h"
#ifdef ONDREL_FRAME_PROBE
#include "frame_probe.h"
#endif

namespace fs = std::filesystem;

namespace {

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

// A folder of pictures for one test, removed after it.
struct PictureFolder {
    std::string path = MakeTempFolder("ondrel-pictures-");
    ~PictureFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string Png(const std::string& name, int w, int h,
                    const std::function<Rgb(int x, int y)>& colour) const {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb c = colour(x, y);
                pixels.insert(pixels.end(), {c.r, c.g, c.b});
            }
        std::string file = path + "/" + name;
        stbi_write_png(file.c_str(), w, h, 3, pixels.data(), w * 3);
        return file;
    }
    std::string Plain(const std::string& name, int w, int h, Rgb c) const {
        return Png(name, w, h, [c](int, int) { return c; });
    }
};

// Where a pure colour of the pictures shows on the screen: how many pixels, and their middle.
struct Patch {
    int count = 0;
    double x = 0, y = 0;
};
enum Hue { RedHue, GreenHue, BlueHue, HueCount };
std::vector<Patch> Patches(const Screen& s) {
    std::vector<Patch> patches(HueCount);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = s.At(x, y);
            int hue = p[0] > 200 && p[1] < 50 && p[2] < 50   ? RedHue
                      : p[1] > 200 && p[0] < 50 && p[2] < 50 ? GreenHue
                      : p[2] > 200 && p[0] < 50 && p[1] < 50 ? BlueHue
                                                             : -1;
            if (hue < 0) continue;
            Patch& patch = patches[size_t(hue)];
            patch.x += x, patch.y += y, ++patch.count;
        }
    for (Patch& patch : patches)
        if (patch.count) patch.x /= patch.count, patch.y /= patch.count;
    return patches;
}

constexpr int Shown = 5000; // pixels of a colour that make a picture on the screen

// The run goes on to Escape's end, status 0, whatever the pictures were.
void QuitsCleanly(Program& program) {
    program.Key("Escape");
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20, &status));
    EXPECT_EQ(status, 0);
}

} // namespace

// Red, green / blue, white quadrants: the red top left, as the picture stands.
TEST(OwnPictures, APngGivenIsOnTheSheetUprightInItsColours) {
    PictureFolder pictures;
    std::string file = pictures.Png("quadrants.png", 600, 400, [](int x, int y) {
        // The 100 columns at each side are cropped away: yellow would show there.
        if (x < 100 || x >= 500) return Rgb{255, 255, 0};
        bool right = x >= 300, bottom = y >= 200;
        return bottom ? (right ? White : Blue) : (right ? Green : Red);
    });
    Program program(true, {}, {"--picture", file});
    ASSERT_TRUE(program.WaitForFullScreen());
    std::vector<Patch> seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            seen = Patches(program.Grab());
            return seen[RedHue].count > Shown && seen[GreenHue].count > Shown &&
                   seen[BlueHue].count > Shown;
        },
        30))
        << "red " << seen[RedHue].count << ", green " << seen[GreenHue].count << ", blue "
        << seen[BlueHue].count;
    EXPECT_LT(seen[RedHue].x, seen[GreenHue].x) << "red left of green";
    EXPECT_LT(seen[RedHue].y, seen[BlueHue].y) << "red above blue";
    EXPECT_NEAR(seen[RedHue].x, seen[BlueHue].x, 150) << "blue below red";
    Screen s = program.Grab();
    int yellow = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = s.At(x, y);
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 50;
        }
    EXPECT_LT(yellow, 50) << "the sides beyond the centre square are shown";
    EXPECT_EQ(program.ErrorOutput(), "");
    QuitsCleanly(program);
}

// libfaketime, preloaded through env, so the process started is the program
// itself (faketime's own command would stay its parent, and a kill would
// leave the program running); empty when it is not installed.
std::string FakeTimeLibrary() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib", error)) {
        fs::path library = entry.path() / "faketime" / "libfaketimeMT.so.1";
        if (fs::exists(library, error)) return library.string();
    }
    return "";
}

// Thirty seconds a picture: libfaketime runs the program's clock ten times faster.
TEST(OwnPictures, EachPictureOfAFolderIsShownInTurn) {
#ifdef ONDREL_SANITIZED
    // The sanitizers' runtime must come first among the libraries, and clang's
    // hangs on libfaketime's clock; the Release suite runs this one.
    GTEST_SKIP() << "libfaketime is preloaded only without the sanitizers";
#endif
    std::string fakeTime = FakeTimeLibrary();
    ASSERT_FALSE(fakeTime.empty()) << "scripts/test installs faketime";
    PictureFolder pictures;
    pictures.Plain("red.png", 64, 64, Red);
    pictures.Plain("green.jpg.png", 64, 64, Green);
    pictures.Plain("blue.PNG", 64, 64, Blue);
    std::ofstream(pictures.path + "/notes.txt") << "not a picture, passed over\n";
    Program program(true, {"env", "LD_PRELOAD=" + fakeTime, "FAKETIME=+0 x10"},
                    {"--pictures", pictures.path});
    ASSERT_TRUE(program.WaitForWindow());
    std::set<int> shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::vector<Patch> seen = Patches(program.Grab());
            for (int hue = 0; hue < HueCount; ++hue)
                if (seen[size_t(hue)].count > Shown) shown.insert(hue);
            return shown.size() == 3;
        },
        90))
        << shown.size() << " of the 3 pictures shown";
    EXPECT_EQ(program.ErrorOutput(), "");
    QuitsCleanly(program);
}

// Each file that cannot be shown: one line naming it and why; the rest is shown.
TEST(OwnPictures, FilesThatCannotBeShownAreLeftOutWithOneLineEach) {
    PictureFolder pictures;
    std::string good = pictures.Plain("good.png", 32, 32, Green);
    std::string damaged = pictures.Png("damaged.png", 64, 64, [](int x, int y) {
        return Rgb{(unsigned char)(x * 4), (unsigned char)(y * 4), (unsigned char)(x ^ y)};
    });
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(60);
        file << std::string(200, '\x5A');
    }
    std::string text = pictures.path + "/notes.png";
    std::ofstream(text) << "a note saved under a picture's name\n";
    // A PNG header that claims 10000 x 10000 pixels, and nothing after it.
    std::string huge = pictures.Plain("huge.png", 1, 1, Red);
    {
        std::fstream file(huge, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(16);
        file.write("\x00\x00\x27\x10\x00\x00\x27\x10", 8);
    }
    fs::resize_file(huge, 33);
    // A HEIC whose header claims 30000 x 30000, and one cut short.
    heif_fixtures::Picture small;
    small.width = small.height = 16;
    small.rgba.assign(16 * 16 * 4, 200);
    std::string error;
    heif_fixtures::Bytes heic = heif_fixtures::Encode(small, false, &error);
    ASSERT_FALSE(heic.empty()) << error;
    heif_fixtures::Bytes claim = heic;
    heif_fixtures::ClaimSize(&claim, 30000, 30000);
    std::string hugeHeic = pictures.path + "/huge.heic", cutHeic = pictures.path + "/cut.heic";
    std::ofstream(hugeHeic, std::ios::binary)
        .write(reinterpret_cast<const char*>(claim.data()), std::streamsize(claim.size()));
    std::ofstream(cutHeic, std::ios::binary)
        .write(reinterpret_cast<const char*>(heic.data()), std::streamsize(heic.size() / 2));
    std::string fifo = pictures.path + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string missing = pictures.path + "/missing.png";
    // A folder of files that are no pictures: none of them counts, no line.
    std::string crowded = pictures.path + "/crowded";
    fs::create_directory(crowded);
    for (int i = 0; i < 1100; ++i)
        std::ofstream(crowded + "/" + std::to_string(i) + ".txt");

    Program program(true, {},
                    {"--picture", damaged, "--picture", text, "--picture", huge, "--picture",
                     hugeHeic, "--picture", cutHeic, "--picture", fifo, "--picture", missing,
                     "--picture", good, "--pictures", crowded});
    ASSERT_TRUE(program.WaitForFullScreen());
    EXPECT_TRUE(WaitUntil([&] { return Patches(program.Grab())[GreenHue].count > Shown; }, 30))
        << "the good picture is not shown";

    std::istringstream lines(program.ErrorOutput());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    const std::vector<std::string> want = {
        "ondrel: " + damaged + ": damaged or truncated",
        "ondrel: " + text +
            ": not a picture this program reads (PNG, JPEG, WebP, HEIC, AVIF, BMP or GIF)",
        "ondrel: " + huge + ": 10000 x 10000 pixels, more than the 64 megapixels allowed",
        "ondrel: " + hugeHeic + ": beyond the decoder's limits",
        "ondrel: " + cutHeic + ": damaged or truncated",
        "ondrel: " + fifo + ": not a regular file (a pipe, a device or a socket)",
        "ondrel: " + missing + ": no such file",
    };
    ASSERT_EQ(got.size(), want.size()) << program.ErrorOutput();
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].rfind(want[i], 0), 0u) << got[i] << "\nwants: " << want[i];

    QuitsCleanly(program);
}

// With none that can be shown, the built-in pictures: the sunset's and the flower's colours.
TEST(OwnPictures, WithNoneThatLoadsTheBuiltInPicturesAreShown) {
    PictureFolder pictures;
    Program program(true, {}, {"--picture", pictures.path + "/none.png"});
    // Its lines come once its pictures are tried, as its window shows.
    ASSERT_TRUE(WaitUntil(
        [&] { return program.ErrorOutput().find("built-in ones") != std::string::npos; }, 30));
    ASSERT_TRUE(program.WaitForFullScreen());
    EXPECT_TRUE(WaitUntil(
        [&] {
            Screen s = program.Grab();
            int coloured = 0;
            for (int y = s.height / 4; y < s.height * 3 / 4; ++y)
                for (int x = s.width / 4; x < s.width * 3 / 4; ++x) {
                    const uint8_t* p = s.At(x, y);
                    coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
                }
            return coloured > 2000;
        },
        30));
    std::string errors = program.ErrorOutput();
    EXPECT_NE(errors.find("none.png: no such file"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the built-in ones are"), std::string::npos) << errors;
}

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), size_t(size));
}

// A JPEG as a phone writes a portrait: landscape pixels and an EXIF
// Orientation of 6 (turn a quarter clockwise to view), big-endian.
std::string PortraitJpeg(const std::string& path, int w, int h,
                         const std::function<Rgb(int x, int y)>& colour) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = colour(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
        }
    std::string jpeg;
    stbi_write_jpg_to_func(AppendBytes, &jpeg, w, h, 3, pixels.data(), 95);
    const char exif[] = "\xFF\xE1\x00\x22" // APP1, 34 bytes
                        "Exif\0\0MM\0\x2A\0\0\0\x08"
                        "\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" // Orientation 6
                        "\0\0\0\0";
    jpeg.insert(2, exif, sizeof exif - 1);
    std::ofstream(path, std::ios::binary) << jpeg;
    return path;
}

// The same portrait's pixels as a PNG with an eXIf chunk, or a WebP
// (libwebp's lossless encoder, wrapped as the extended format) with an EXIF
// chunk, each holding Orientation 6.
std::string PortraitWithExifChunk(const std::string& path, bool webp, int w, int h,
                                  const std::function<Rgb(int x, int y)>& colour) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = colour(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
        }
    const std::string tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0",
                           26);
    auto big32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto little32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    std::string file;
    if (!webp) {
        stbi_write_png_to_func(AppendBytes, &file, w, h, 3, pixels.data(), w * 3);
        std::string chunk = "eXIf" + tiff;
        uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size())));
        file.insert(33, big32(uint32_t(tiff.size())) + chunk + big32(crc)); // after IHDR
    } else {
        uint8_t* encoded = nullptr;
        size_t size = WebPEncodeLosslessRGB(pixels.data(), w, h, w * 3, &encoded);
        std::string simple(reinterpret_cast<char*>(encoded), size);
        WebPFree(encoded);
        std::string body = "WEBPVP8X" + little32(10) + std::string("\x08\0\0\0", 4) +
                           little32(uint32_t(w - 1)).substr(0, 3) +
                           little32(uint32_t(h - 1)).substr(0, 3) + simple.substr(12) + "EXIF" +
                           little32(uint32_t(tiff.size())) + tiff;
        file = "RIFF" + little32(uint32_t(body.size())) + body;
    }
    std::ofstream(path, std::ios::binary) << file;
    return path;
}

// The program's picture-loading thread, by the name it gives itself: there
// while it reads and decodes, gone once it has handed over the last picture.
[[maybe_unused]] bool LoaderRunning(int pid) {
    std::error_code error;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "ondrel-pictures") return true;
    }
    return false;
}

// The program shows the picture's quadrants upright: green, white / red, blue
// as stored sideways, red left of green and above blue.
void ExpectShownUpright(const std::string& file) {
    Program program(true, {}, {"--picture", file});
    ASSERT_TRUE(program.WaitForFullScreen());
    std::vector<Patch> seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            seen = Patches(program.Grab());
            return seen[RedHue].count > Shown && seen[GreenHue].count > Shown &&
                   seen[BlueHue].count > Shown;
        },
        30));
    EXPECT_LT(seen[RedHue].x, seen[GreenHue].x) << "red left of green";
    EXPECT_LT(seen[RedHue].y, seen[BlueHue].y) << "red above blue";
    EXPECT_NEAR(seen[RedHue].x, seen[BlueHue].x, 150) << "blue below red";
    EXPECT_EQ(program.ErrorOutput(), "");
    QuitsCleanly(program);
}

// A 600 x 400 picture stored sideways: its quadrants, yellow beyond the square.
Rgb StoredSideways(int x, int y) {
    if (x < 100 || x >= 500) return Rgb{255, 255, 0};
    bool right = x >= 300, bottom = y >= 200;
    return bottom ? (right ? Blue : Red) : (right ? White : Green);
}

} // namespace

// Stored sideways (green, white / red, blue), shown as the quadrants upright.
TEST(OwnPictures, APortraitJpegStandsAsItsExifOrientationSays) {
    PictureFolder pictures;
    std::string file = PortraitJpeg(pictures.path + "/portrait.jpg", 600, 400, StoredSideways);
    ExpectShownUpright(file);
}

// The portrait as a PNG and as a WebP, their EXIF chunk saying how to turn it.
TEST(OwnPictures, APortraitPngOrWebpStandsAsItsExifChunkSays) {
    for (bool webp : {false, true}) {
        SCOPED_TRACE(webp ? "WebP" : "PNG");
        PictureFolder pictures;
        std::string file =
            PortraitWithExifChunk(pictures.path + (webp ? "/portrait.webp" : "/portrait.png"), webp,
                                  600, 400, StoredSideways);
        ExpectShownUpright(file);
    }
}

// A phone's portrait as HEIC and as AVIF: landscape pixels stored turned,
// with the quarter turn in the file's 'irot' (written by libheif's own
// encoders), shown as the quadrants upright, the sides beyond the square cut.
TEST(OwnPictures, APhonesHeicAndAvifPortraitsStandUpright) {
    for (bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIC");
        PictureFolder pictures;
        // Shown 400 wide and 600 high, so stored 600 x 400 and turned a
        // quarter clockwise: the stored pixel (x, y) is shown at (399 - y, x).
        heif_fixtures::Picture picture;
        picture.width = 600, picture.height = 400, picture.orientation = 6;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) {
                int sx = 399 - y, sy = x; // where it is shown
                Rgb c = sy < 100 || sy >= 500 ? Rgb{255, 255, 0}
                        : sy >= 300           ? (sx >= 200 ? White : Blue)
                                              : (sx >= 200 ? Green : Red);
                picture.rgba.insert(picture.rgba.end(), {c.r, c.g, c.b, 255});
            }
        std::string error;
        heif_fixtures::Bytes bytes = heif_fixtures::Encode(picture, avif, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        std::string file = pictures.path + (avif ? "/portrait.avif" : "/portrait.heic");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ExpectShownUpright(file);
    }
}

// Nine photos of 6000 x 4000 pixels, as a camera makes them (grain, so each
// takes the decoder a while, whatever the decoder): the window animates from
// its first frame while they are decoded on their own thread, and Escape ends
// the run cleanly, status 0, with that thread still at work.
TEST(OwnPictures, NineLargePhotosHoldUpNeitherTheFramesNorTheEnd) {
#ifndef ONDREL_FRAME_PROBE
    GTEST_SKIP() << "the frame probe is not built with the sanitizers";
#else
    PictureFolder pictures;
    const int width = 6000, height = 4000;
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    uint32_t grain = 12345;
    for (unsigned char& value : pixels) {
        grain = grain * 1664525u + 1013904223u;
        value = (unsigned char)(grain >> 24);
    }
    std::string first = pictures.path + "/photo1.jpg";
    ASSERT_TRUE(stbi_write_jpg(first.c_str(), width, height, 3, pixels.data(), 95));
    pixels = {};
    std::vector<std::string> arguments = {"--picture", first};
    for (int i = 2; i <= 9; ++i) {
        std::string photo = pictures.path + "/photo" + std::to_string(i) + ".jpg";
        fs::create_hard_link(first, photo); // the same bytes, nine files to decode
        arguments.insert(arguments.end(), {"--picture", photo});
    }
    std::string probe = pictures.path + "/probe";
    auto swaps = [&] {
        uint64_t fields[5] = {};
        std::ifstream in(probe, std::ios::binary);
        in.read(reinterpret_cast<char*>(fields), sizeof fields);
        return in ? fields[2] : 0;
    };
    std::vector<std::string> wrapper = PreloadVariables(ONDREL_FRAME_PROBE);
    wrapper.insert(wrapper.begin(), "env");
    wrapper.push_back("ONDREL_PROBE=" + probe);

    Program program(true, wrapper, arguments);
    ASSERT_TRUE(WaitUntil([&] { return swaps() > 0; }, 30)) << "no first frame";
    bool decodingAtFirst = LoaderRunning(program.pid());
    uint64_t seen = swaps();
    ASSERT_TRUE(WaitUntil([&] { return swaps() >= seen + 5; }, 30)) << "frames stopped";
    bool decodingLater = LoaderRunning(program.pid());
    ASSERT_TRUE(program.WaitForWindow());
    program.Key("Escape");
    bool decodingAtEscape = LoaderRunning(program.pid());
    QuitsCleanly(program);
    EXPECT_TRUE(decodingAtFirst) << "the first frame came only after the photos were decoded";
    EXPECT_TRUE(decodingLater && decodingAtEscape)
        << "decoding the nine photos took too short a time to show anything: use larger ones";
    EXPECT_EQ(program.ErrorOutput(), "");
#endif
}

#ifdef ONDREL_FRAME_PROBE
namespace {

// The figures the frame probe keeps for a run, read while it runs.
ProbeFigures ReadProbe(const std::string& path) {
    ProbeFigures figures{};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(&figures), sizeof figures);
    return figures;
}

// The colours of the pictures the sheet drew, in turn.
std::vector<uint32_t> ShownColours(const ProbeFigures& figures) {
    std::vector<uint32_t> colours;
    for (uint64_t i = 0; i < std::min<uint64_t>(figures.shownCount, ProbeFigures::ShownCapacity);
         ++i)
        colours.push_back(uint32_t(figures.shown[i] & 0xFFFFFF));
    return colours;
}

uint32_t Packed(Rgb c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// A colour of its own for each picture of the library.
Rgb Colour(int i) {
    return Rgb{(unsigned char)(40 + i * 13), (unsigned char)(250 - i * 9),
               (unsigned char)(i % 2 ? 30 : 200)};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace
#endif

// Twelve pictures at a second each, more than the sheet's nine: each one in
// the first pass once, none twice; two removed after the start are shown (if
// they were decoded already) or passed over with their line; two added join
// the next pass only; the folder renamed away leaves the sheet changing
// among what it holds, with one line, and Escape ends the run with 0.
TEST(OwnPictures, EveryPictureOfALibraryInTurnAsItChanges) {
#ifndef ONDREL_FRAME_PROBE
    GTEST_SKIP() << "the frame probe is not built with the sanitizers";
#else
    PictureFolder pictures;
    std::string library = pictures.path + "/library";
    fs::create_directory(library);
    const int first = 12, added = 2;
    std::vector<std::string> files;
    for (int i = 0; i < first + added; ++i)
        files.push_back(library + "/" + std::to_string(100 + i) + ".png");
    auto write = [&](int i) {
        std::vector<unsigned char> pixels;
        for (int p = 0; p < 16 * 16; ++p)
            pixels.insert(pixels.end(), {Colour(i).r, Colour(i).g, Colour(i).b});
        ASSERT_TRUE(stbi_write_png(files[size_t(i)].c_str(), 16, 16, 3, pixels.data(), 16 * 3));
    };
    for (int i = 0; i < first; ++i)
        write(i);
    std::string probe = pictures.path + "/probe";
    std::vector<std::string> wrapper = PreloadVariables(ONDREL_FRAME_PROBE);
    wrapper.insert(wrapper.begin(), "env");
    wrapper.push_back("ONDREL_PROBE=" + probe);
    Program program(true, wrapper, {"--picture-time", "1", "--pictures", library});
    ASSERT_TRUE(WaitUntil([&] { return ReadProbe(probe).shownCount > 0; }, 60))
        << "no picture of the library drawn";

    const int removed[] = {3, 8};
    for (int i : removed)
        fs::remove(files[size_t(i)]);
    for (int i = first; i < first + added; ++i)
        write(i);

    auto index = [](uint32_t colour) {
        for (int i = 0; i < first + added; ++i)
            if (Packed(Colour(i)) == colour) return i;
        return -1;
    };
    auto passedOver = [&](int i) {
        return program.ErrorOutput().find(files[size_t(i)] + ": no such file; left out") !=
               std::string::npos;
    };
    // The first pass is over once each of the first twelve was shown or passed over.
    std::vector<uint32_t> shown;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shown = ShownColours(ReadProbe(probe));
            std::set<int> done;
            for (uint32_t colour : shown)
                if (index(colour) >= 0 && index(colour) < first) done.insert(index(colour));
            for (int i : removed)
                if (passedOver(i)) done.insert(i);
            return done.size() == size_t(first);
        },
        120))
        << shown.size() << " drawn; " << program.ErrorOutput();
    int passedCount = 0;
    for (int i : removed)
        passedCount += passedOver(i);
    size_t pass = size_t(first - passedCount);
    ASSERT_GE(shown.size(), pass);
    std::set<int> inPass;
    for (size_t n = 0; n < pass; ++n) {
        int i = index(shown[n]);
        EXPECT_TRUE(i >= 0 && i < first) << "drawn " << n << ": " << std::hex << shown[n];
        EXPECT_TRUE(inPass.insert(i).second) << "picture " << i << " twice in the first pass";
    }
    for (int i : removed)
        EXPECT_NE(inPass.count(i) == 1, passedOver(i))
            << "picture " << i << " shown or passed over";

    // The next pass has the two added.
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = ShownColours(ReadProbe(probe));
            std::set<int> later;
            for (size_t n = pass; n < shown.size(); ++n)
                later.insert(index(shown[n]));
            return later.count(first) && later.count(first + 1);
        },
        120))
        << "the pictures added are not shown";

    // Gone: the sheet goes on among the pictures it holds, with one line.
    std::string away = pictures.path + "/away";
    fs::rename(library, away);
    const std::string gone = library + ": the folder cannot be read (";
    EXPECT_TRUE(WaitUntil([&] { return Count(program.ErrorOutput(), gone) > 0; }, 60))
        << program.ErrorOutput();
    uint64_t drawn = ReadProbe(probe).shownCount;
    EXPECT_TRUE(WaitUntil([&] { return ReadProbe(probe).shownCount >= drawn + 4; }, 60))
        << "the sheet stopped changing";
    EXPECT_EQ(Count(program.ErrorOutput(), gone), 1u) << program.ErrorOutput();
    EXPECT_EQ(Count(program.ErrorOutput(), "no such file"), size_t(passedCount))
        << "a line for each picture of the vanished folder";
    QuitsCleanly(program);
#endif
}
