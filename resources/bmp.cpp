// BMP pixel decoding and bounded file reading, without GL, so both are tested
// on plain bytes and files. The header is never consulted: every file is taken
// as 128 x 128 blue-green-red pixels from byte 54, first stored row at t near 1.
#include "resources/resources.h"

#include <cstdio> // Required for: fseek(), fread(), fclose()

#include "shell/platform.h"

namespace {

constexpr int EndOfFile = -1; // what a byte past the end of the file reads as

// One pass over a file at a time; the program has no heap.
unsigned char FileBytes[BmpPixelBytes];

int ByteAt(const unsigned char* pixels, size_t length, size_t index) {
    return index < length ? int(pixels[index]) : EndOfFile;
}

// Signed arithmetic on purpose: a missing byte is -1 and only the low 8 bits are stored.
unsigned char AlphaOf(int r, int g, int b, int alphaValue, int threshold) {
    if (alphaValue < 0) return static_cast<unsigned char>((r + g + b) / 3);
    if (r >= threshold || g >= threshold || b >= threshold)
        return static_cast<unsigned char>(alphaValue);
    return 0;
}

} // namespace

void DecodeBmpPixels(const unsigned char* pixels, size_t length, int alphaValue, int threshold,
                     unsigned char* rgba) {
    if (length > BmpPixelBytes) length = BmpPixelBytes;
    size_t in = 0;
    for (int row = BmpSide - 1; row >= 0; --row) {
        unsigned char* out = rgba + size_t(row) * BmpSide * 4;
        for (int column = 0; column < BmpSide; ++column, in += 3, out += 4) {
            int b = ByteAt(pixels, length, in);
            int g = ByteAt(pixels, length, in + 1);
            int r = ByteAt(pixels, length, in + 2);
            out[0] = static_cast<unsigned char>(r);
            out[1] = static_cast<unsigned char>(g);
            out[2] = static_cast<unsigned char>(b);
            out[3] = AlphaOf(r, g, b, alphaValue, threshold);
        }
    }
}

bool ReadBmpFile(const char* fileName, int alphaValue, int threshold, unsigned char* rgba) {
    FILE* file = OpenRegularFile(fileName);
    if (!file) return false;
    // A file shorter than the header leaves the position past its end, so
    // nothing is read and every pixel byte counts as missing.
    size_t length = 0;
    if (fseek(file, BmpPixelOffset, SEEK_SET) == 0)
        length = fread(FileBytes, 1, BmpPixelBytes, file);
    fclose(file);
    DecodeBmpPixels(FileBytes, length, alphaValue, threshold, rgba);
    return true;
}
