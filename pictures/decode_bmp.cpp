// The users' BMP files (the built-in pictures keep their own reader in
// bmp.cpp): uncompressed, 1, 4, 8, 16, 24 or 32 bits a pixel, with a
// palette or bit fields, bottom-up or top-down. Only the bytes of the centre
// square are read, so a file costs no more than its square, however wide.
#include "pictures/pictures.h"

#include <cstdlib> // free, malloc
#include <cstring> // memcpy

namespace {

constexpr size_t FileHeaderBytes = 14, CoreHeaderBytes = 12, InfoHeaderBytes = 40,
                 LargestHeaderBytes = 124, MaskBytes = 12;
constexpr uint32_t Uncompressed = 0, BitFields = 3, AlphaBitFields = 6;

uint32_t Little(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// One colour of a pixel read through its mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t most = 0;
    void Set(uint32_t m) {
        mask = m;
        shift = 0;
        while (m && !(m & 1))
            m >>= 1, ++shift;
        most = m;
    }
    unsigned char Of(uint32_t pixel) const {
        if (!most) return 0;
        uint64_t value = (pixel & mask) >> shift;
        return (unsigned char)((value * 255 + most / 2) / most);
    }
};

const char* Short() {
    return "damaged or truncated (the file ends early)";
}

} // namespace

const char* DecodeBmp(PictureInput* input, int side, DecodedSquare* square) {
    unsigned char header[FileHeaderBytes + LargestHeaderBytes + MaskBytes] = {};
    if (ReadInput(input, header, FileHeaderBytes + 4) != FileHeaderBytes + 4) return Short();
    const uint32_t pixelOffset = Little(header + 10, 4);
    const uint32_t infoBytes = Little(header + 14, 4);
    if (infoBytes != CoreHeaderBytes && (infoBytes < InfoHeaderBytes || infoBytes > 0x10000))
        return "damaged (a BMP header of an unknown size)";
    size_t kept = infoBytes < LargestHeaderBytes ? infoBytes : LargestHeaderBytes;
    if (ReadInput(input, header + FileHeaderBytes + 4, kept - 4) != kept - 4) return Short();
    const unsigned char* info = header + FileHeaderBytes;
    const bool core = infoBytes == CoreHeaderBytes;
    int64_t width = core ? int64_t(Little(info + 4, 2)) : int64_t(int32_t(Little(info + 4, 4)));
    int64_t height = core ? int64_t(Little(info + 6, 2)) : int64_t(int32_t(Little(info + 8, 4)));
    const int bits = int(Little(info + (core ? 10 : 14), 2));
    const uint32_t compression = core ? Uncompressed : Little(info + 16, 4);
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width < 0) return "damaged (a BMP of negative width)";
    if (const char* reason = PixelLimitReason(uint64_t(width), uint64_t(height))) return reason;
    if (compression != Uncompressed && compression != BitFields && compression != AlphaBitFields)
        return "a compressed BMP, which this program does not read";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "damaged (a BMP of an unknown pixel size)";
    if (compression != Uncompressed && bits != 16 && bits != 32)
        return "damaged (bit fields in a BMP without 16 or 32 bits a pixel)";
    if (SkipInput(input, infoBytes - kept) == false) return Short();

    Channel red, green, blue;
    if (compression == Uncompressed) {
        red.Set(bits == 16 ? 0x7C00 : 0xFF0000);
        green.Set(bits == 16 ? 0x03E0 : 0x00FF00);
        blue.Set(bits == 16 ? 0x001F : 0x0000FF);
    } else {
        // After a 40-byte header the masks follow it; longer headers hold them.
        const unsigned char* masks = info + InfoHeaderBytes;
        if (infoBytes == InfoHeaderBytes) {
            size_t count = compression == AlphaBitFields ? 16 : MaskBytes;
            unsigned char extra[16];
            if (ReadInput(input, extra, count) != count) return Short();
            std::memcpy(header + FileHeaderBytes + InfoHeaderBytes, extra, MaskBytes);
        }
        red.Set(Little(masks, 4));
        green.Set(Little(masks + 4, 4));
        blue.Set(Little(masks + 8, 4));
    }
    unsigned char palette[256][3] = {};
    if (bits <= 8) {
        uint32_t used = core ? 0 : Little(info + 32, 4);
        uint32_t count = used == 0 || used > (1u << bits) ? 1u << bits : used;
        size_t entryBytes = core ? 3 : 4;
        // Writers that leave the count at 0 with a short palette: what fits before the pixels.
        if (pixelOffset > input->at && (pixelOffset - input->at) / entryBytes < count)
            count = uint32_t((pixelOffset - input->at) / entryBytes);
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char entry[4];
            if (ReadInput(input, entry, entryBytes) != entryBytes) return Short();
            palette[i][0] = entry[2], palette[i][1] = entry[1], palette[i][2] = entry[0];
        }
    }
    if (pixelOffset < input->at) return "damaged (BMP pixels inside its header)";
    if (!SkipInput(input, pixelOffset - input->at)) return Short();

    SquareCrop crop = CentreSquare(int(width), int(height));
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
    // The bytes of a row that hold the square's columns.
    const uint64_t first = uint64_t(crop.x) * uint64_t(bits) / 8;
    const uint64_t end = (uint64_t(crop.x + crop.side) * uint64_t(bits) + 7) / 8;
    const size_t partBytes = size_t(end - first);
    unsigned char* part = static_cast<unsigned char*>(malloc(partBytes));
    unsigned char* rgb = static_cast<unsigned char*>(malloc(size_t(crop.side) * 3));
    if (!part || !rgb || !StartSquare(square, crop.side, 3, side, topDown)) {
        free(part);
        free(rgb);
        return "out of memory while decoding it";
    }
    // Stored rows from the first that the square holds to its last.
    const int64_t firstStored = topDown ? crop.y : height - crop.y - crop.side;
    const char* reason = nullptr;
    if (!SkipInput(input, size_t(rowBytes * uint64_t(firstStored)))) reason = Short();
    for (int k = 0; k < crop.side && !reason; ++k) {
        if (DecodeStopped()) {
            reason = DecodeStoppedReason;
            break;
        }
        int y = topDown ? k : crop.side - 1 - k; // within the square
        if (!SkipInput(input, size_t(first)) || ReadInput(input, part, partBytes) != partBytes ||
            (k + 1 < crop.side && !SkipInput(input, size_t(rowBytes - end)))) {
            reason = Short();
            break;
        }
        unsigned char* to = rgb;
        for (int i = 0; i < crop.side; ++i, to += 3) {
            uint64_t bit = uint64_t(crop.x + i) * uint64_t(bits) - first * 8;
            const unsigned char* p = part + bit / 8;
            if (bits <= 8) {
                int index = (*p >> (8 - bits - int(bit % 8))) & ((1 << bits) - 1);
                std::memcpy(to, palette[index], 3);
            } else if (bits == 24) {
                to[0] = p[2], to[1] = p[1], to[2] = p[0];
            } else {
                uint32_t pixel = Little(p, bits / 8);
                to[0] = red.Of(pixel), to[1] = green.Of(pixel), to[2] = blue.Of(pixel);
            }
        }
        PutSquareRow(square, y, rgb);
    }
    free(part);
    free(rgb);
    return reason;
}
