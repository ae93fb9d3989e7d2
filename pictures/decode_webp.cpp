// WebP through libwebp: lossy or lossless, with its alpha when the file has
// one. The decoder crops the centre square itself and, when it is larger
// than the texture, scales it down to the texture's side as it decodes.
// Its EXIF chunk's orientation and ICCP chunk's profile are read from the
// file's chunks. Animated files are not read. libwebp takes the file as one buffer.
#include "pictures/pictures.h"

#include <cstdint> // uint32_t
#include <cstring> // memcmp

#include <webp/decode.h>

namespace {

constexpr int LosslessFormat = 2;             // WebPBitstreamFeatures::format
constexpr uint64_t LosslessBytesPerPixel = 4; // its decoder holds the whole picture as ARGB

const char* Damaged(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory while decoding it";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "damaged or truncated (the file ends early)";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "a WebP this program cannot read (an animation?)";
    default:
        return "damaged or truncated (WebP data the decoder refuses)";
    }
}

uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The extended format's chunks after "RIFF", its size and "WEBP": four
// letters, a size, the data, a pad byte to an even size. Only the EXIF and
// ICCP chunks are taken; each size is checked against the file's end.
void ReadChunks(const unsigned char* bytes, size_t length, DecodedSquare* square) {
    constexpr size_t RiffHeaderBytes = 12, ChunkHeaderBytes = 8;
    for (size_t at = RiffHeaderBytes; at + ChunkHeaderBytes <= length;) {
        const unsigned char* chunk = bytes + at;
        size_t size = Little32(chunk + 4);
        if (size > length - at - ChunkHeaderBytes) return;
        const unsigned char* data = chunk + ChunkHeaderBytes;
        if (std::memcmp(chunk, "EXIF", 4) == 0)
            // Some writers keep JPEG's "Exif\0\0" before the TIFF header.
            square->orientation = size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0
                                      ? ExifOrientation(data, size)
                                      : TiffOrientation(data, size);
        else if (std::memcmp(chunk, "ICCP", 4) == 0)
            KeepProfile(square, data, size);
        at += ChunkHeaderBytes + size + (size & 1);
    }
}

} // namespace

const char* DecodeWebp(const unsigned char* bytes, size_t length, int side, DecodedSquare* square) {
    if (length > MostDecoderBytes) return DecoderMemoryReason(); // as a file too large is, unread
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return "out of memory while decoding it";
    VP8StatusCode status = WebPGetFeatures(bytes, length, &config.input);
    if (status != VP8_STATUS_OK) return Damaged(status);
    const int width = config.input.width, height = config.input.height;
    if (const char* reason = PixelLimitReason(uint64_t(width), uint64_t(height))) return reason;
    if (config.input.has_animation) return "an animated WebP, which this program does not read";
    // The file, held whole, counts toward the decoder's memory, with the
    // whole picture that lossless decoding holds or the alpha plane of lossy.
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    uint64_t held = config.input.format == LosslessFormat ? pixels * LosslessBytesPerPixel
                    : config.input.has_alpha              ? pixels
                                                          : 0;
    if (held + length > MostDecoderBytes) return DecoderMemoryReason();

    const int channels = config.input.has_alpha ? 4 : 3;
    SquareCrop crop = CentreSquare(width, height);
    config.options.use_cropping = 1;
    config.options.crop_left = crop.x;
    config.options.crop_top = crop.y;
    config.options.crop_width = config.options.crop_height = crop.side;
    int out = crop.side;
    if (crop.side > side) {
        config.options.use_scaling = 1;
        config.options.scaled_width = config.options.scaled_height = out = side;
    }
    ReadChunks(bytes, length, square);
    if (DecodeStopped()) return DecodeStoppedReason;
    if (!AllocateSquare(square, out, channels)) return "out of memory while decoding it";
    config.output.colorspace = channels == 4 ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = square->pixels;
    config.output.u.RGBA.stride = out * channels;
    config.output.u.RGBA.size = size_t(out) * size_t(out) * size_t(channels);
    status = WebPDecode(bytes, length, &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK ? nullptr : Damaged(status);
}
