// The parts of turning a user's picture into a texture image that every
// build shares, decoders apart: the texture's side, the centre square a
// photo frame shows, a picture's EXIF orientation and the turn or mirror that
// stands the square as a viewer shows it. Pure, so tested without a file.
#include "pictures/pictures.h"

#include <cstring> // memcmp, memcpy

namespace {

constexpr int LargestSide = 1024;

// EXIF: "Exif\0\0", then a TIFF header ("II" little-endian or "MM" big-endian,
// 42, the offset of the first IFD from the TIFF header), then that IFD: an
// entry count and 12-byte entries (tag, type, count, value).
constexpr size_t ExifHeaderBytes = 6, TiffHeaderBytes = 8, IfdEntryBytes = 12;
constexpr unsigned OrientationTag = 0x0112, ShortType = 3;

unsigned Read16(const unsigned char* p, bool big) {
    return big ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
}
uint32_t Read32(const unsigned char* p, bool big) {
    return big ? uint32_t(Read16(p, true)) << 16 | Read16(p + 2, true)
               : uint32_t(Read16(p + 2, false)) << 16 | Read16(p, false);
}

} // namespace

int PictureSide(int maxTextureSize) {
    int side = LargestSide;
    while (side > 1 && side > maxTextureSize)
        side /= 2;
    return side;
}

SquareCrop CentreSquare(int width, int height) {
    int side = width < height ? width : height;
    return {(width - side) / 2, (height - side) / 2, side};
}

int ExifOrientation(const unsigned char* app1, size_t length) {
    if (length < ExifHeaderBytes + TiffHeaderBytes ||
        std::memcmp(app1, "Exif\0\0", ExifHeaderBytes) != 0)
        return 1;
    return TiffOrientation(app1 + ExifHeaderBytes, length - ExifHeaderBytes);
}

int TiffOrientation(const unsigned char* tiff, size_t size) {
    if (size < TiffHeaderBytes) return 1;
    bool big;
    if (std::memcmp(tiff, "MM\0*", 4) == 0)
        big = true;
    else if (std::memcmp(tiff, "II*\0", 4) == 0)
        big = false;
    else
        return 1;
    // Only the first IFD is read, so no chain of IFDs can loop or run long;
    // every offset is checked against the segment's end.
    uint32_t ifd = Read32(tiff + 4, big);
    if (ifd < TiffHeaderBytes || ifd > size - 2) return 1;
    size_t entries = Read16(tiff + ifd, big);
    size_t room = (size - ifd - 2) / IfdEntryBytes;
    if (entries > room) entries = room; // a truncated IFD: the entries that are there
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* entry = tiff + ifd + 2 + i * IfdEntryBytes;
        if (Read16(entry, big) != OrientationTag) continue;
        if (Read16(entry + 2, big) != ShortType || Read32(entry + 4, big) != 1) return 1;
        unsigned value = Read16(entry + 8, big);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

// Where the pixel a viewer sees at (x, y) is stored, for each orientation:
// 2 to 4 mirror or turn by 180 degrees, 5 to 8 swap rows and columns.
void OrientSquare(const unsigned char* stored, int side, int orientation, unsigned char* shown) {
    const int n = side - 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = n - x;
                break;
            case 3:
                sx = n - x, sy = n - y;
                break;
            case 4:
                sy = n - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = n - x;
                break;
            case 7:
                sx = n - y, sy = n - x;
                break;
            case 8:
                sx = n - y, sy = x;
                break;
            default:
                break;
            }
            std::memcpy(shown + (size_t(y) * size_t(side) + size_t(x)) * 4,
                        stored + (size_t(sy) * size_t(side) + size_t(sx)) * 4, 4);
        }
}

int PictureLevelCount(int side) {
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

size_t PictureImageBytes(int side) {
    size_t bytes = 0;
    for (size_t s = size_t(side); s >= 1; s /= 2) {
        bytes += s * s * 4;
        if (s == 1) break;
    }
    return bytes;
}

void MakePictureLevels(unsigned char* image, int side) {
    unsigned char* above = image;
    for (int s = side; s > 1; s /= 2) {
        size_t row = size_t(s) * 4, half = size_t(s / 2);
        unsigned char* level = above + size_t(s) * row;
        for (size_t y = 0; y < half; ++y)
            for (size_t x = 0; x < half; ++x)
                for (size_t c = 0; c < 4; ++c) {
                    const unsigned char* p = above + 2 * y * row + 2 * x * 4 + c;
                    level[(y * half + x) * 4 + c] =
                        (unsigned char)((p[0] + p[4] + p[row] + p[row + 4] + 2) / 4);
                }
        above = level;
    }
}

namespace {
thread_local const std::atomic<bool>* DecodeStop = nullptr;
} // namespace

void SetDecodeStop(const std::atomic<bool>* stop) {
    DecodeStop = stop;
}

bool DecodeStopped() {
    return DecodeStop && DecodeStop->load(std::memory_order_relaxed);
}
