// Writes the desktop icon: one of the committed pictures as a 128 x 128 RGBA
// PNG, read with the program's own BMP decoder, near-black made transparent;
// or, for a name ending in .ico, the Windows icon at the sizes Explorer and
// the task bar ask for. No image library is needed: the PNG's data is stored
// uncompressed, the icon's images are plain 32-bit bitmaps.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// The flower keeps its holes, as on the sheet, but fully opaque elsewhere.
constexpr int IconAlpha = 255;
constexpr int IconThreshold = 10;

uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t Adler32(const std::string& data) {
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBig32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBig32(png, Crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks, each at most 65535 bytes.
std::string StoredZlib(const std::string& raw) {
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
        size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        bool last = at + length == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(length & 0xFF));
        out.push_back(char(length >> 8));
        out.push_back(char(~length & 0xFF));
        out.push_back(char((~length >> 8) & 0xFF));
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    PutBig32(out, Adler32(raw));
    return out;
}

void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string Png(const unsigned char* rgba) {
    std::string raw;
    for (int row = 0; row < BmpSide; ++row) {
        raw.push_back(0); // filter: none
        raw.append(reinterpret_cast<const char*>(rgba) + size_t(row) * BmpSide * 4,
                   size_t(BmpSide) * 4);
    }
    std::string header;
    PutBig32(header, BmpSide);
    PutBig32(header, BmpSide);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits per channel, RGBA
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", StoredZlib(raw));
    Chunk(png, "IEND", "");
    return png;
}

// The part of source pixel `at` (of BmpSide) that lies under target pixel
// `target` of `side`, in source pixels.
double Overlap(int at, int target, int side) {
    double from = double(target) * BmpSide / side, to = double(target + 1) * BmpSide / side;
    double low = at > from ? at : from, high = at + 1 < to ? at + 1 : to;
    return high > low ? high - low : 0;
}

// The picture shrunk to side x side by area averaging; colours weighted by
// their alpha, so the transparent black does not darken the edges.
std::vector<unsigned char> Shrunk(const unsigned char* rgba, int side) {
    std::vector<unsigned char> out(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = y * BmpSide / side; sy < BmpSide && sy <= (y + 1) * BmpSide / side; ++sy)
                for (int sx = x * BmpSide / side; sx < BmpSide && sx <= (x + 1) * BmpSide / side;
                     ++sx) {
                    double weight = Overlap(sx, x, side) * Overlap(sy, y, side);
                    const unsigned char* p = rgba + (size_t(sy) * BmpSide + size_t(sx)) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weight * p[3] * p[c];
                    sum[3] += weight * p[3];
                    area += weight;
                }
            unsigned char* q = out.data() + (size_t(y) * side + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                q[c] = sum[3] > 0 ? static_cast<unsigned char>(sum[c] / sum[3] + 0.5) : 0;
            q[3] = static_cast<unsigned char>(sum[3] / area + 0.5);
        }
    return out;
}

// A .ico file: a directory, then per size a bitmap header, blue-green-red-
// alpha rows from the bottom up and the 1-bit transparency mask older
// Windows versions read.
std::string Ico(const unsigned char* rgba) {
    const int sides[] = {16, 24, 32, 48, 64, 128};
    const int count = int(sizeof sides / sizeof sides[0]);
    std::string directory, images;
    PutLittle(directory, 0, 2);
    PutLittle(directory, 1, 2); // an icon, not a cursor
    PutLittle(directory, uint32_t(count), 2);
    const uint32_t directoryBytes = 6 + 16 * uint32_t(count);
    for (int side : sides) {
        std::vector<unsigned char> pixels = Shrunk(rgba, side);
        const uint32_t maskRow = (uint32_t(side) + 31) / 32 * 4;
        std::string image;
        PutLittle(image, 40, 4);
        PutLittle(image, uint32_t(side), 4);
        PutLittle(image, uint32_t(side) * 2, 4); // the colours and the mask, stacked
        PutLittle(image, 1, 2);
        PutLittle(image, 32, 2);
        PutLittle(image, 0, 4); // uncompressed
        PutLittle(image, uint32_t(side) * uint32_t(side) * 4 + maskRow * uint32_t(side), 4);
        PutLittle(image, 0, 16);
        for (int row = side - 1; row >= 0; --row)
            for (int x = 0; x < side; ++x) {
                const unsigned char* p = &pixels[(size_t(row) * side + size_t(x)) * 4];
                image.push_back(char(p[2]));
                image.push_back(char(p[1]));
                image.push_back(char(p[0]));
                image.push_back(char(p[3]));
            }
        for (int row = side - 1; row >= 0; --row) {
            std::string bits(maskRow, '\0');
            for (int x = 0; x < side; ++x)
                if (pixels[(size_t(row) * side + size_t(x)) * 4 + 3] == 0)
                    bits[size_t(x) / 8] = char(bits[size_t(x) / 8] | (0x80 >> (x % 8)));
            image += bits;
        }
        directory.push_back(char(side));
        directory.push_back(char(side));
        PutLittle(directory, 0, 2); // no palette, reserved
        PutLittle(directory, 1, 2);
        PutLittle(directory, 32, 2);
        PutLittle(directory, uint32_t(image.size()), 4);
        PutLittle(directory, directoryBytes + uint32_t(images.size()), 4);
        images += image;
    }
    return directory + images;
}

bool EndsWith(const char* text, const char* end) {
    size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_icon picture.bmp icon.png|icon.ico\n");
        return 2;
    }
    static unsigned char rgba[TextureImageBytes];
    // Image row 0 is the picture's top row, as PNG wants it.
    if (!ReadBmpFile(argv[1], IconAlpha, IconThreshold, rgba)) {
        fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string icon = EndsWith(argv[2], ".ico") ? Ico(rgba) : Png(rgba);
    FILE* file = fopen(argv[2], "wb");
    if (!file) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    bool written = fwrite(icon.data(), 1, icon.size(), file) == icon.size();
    return fclose(file) == 0 && written ? 0 : 1;
}
