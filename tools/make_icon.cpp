// Writes the desktop icon: one of the committed pictures as a 128 x 128 RGBA
// PNG, read with the program's own BMP decoder, near-black made transparent.
// The PNG's image data is stored uncompressed, so no library is needed.
#include <cstdint>
#include <cstdio>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_icon picture.bmp icon.png\n");
        return 2;
    }
    static unsigned char rgba[TextureImageBytes];
    // Image row 0 is the picture's top row, as PNG wants it.
    if (!ReadBmpFile(argv[1], IconAlpha, IconThreshold, rgba)) {
        fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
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
    FILE* file = fopen(argv[2], "wb");
    if (!file) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    return fclose(file) == 0 && written ? 0 : 1;
}
