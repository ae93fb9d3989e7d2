// The user's pictures on the desktop: a file's format told by its first
// bytes, handed to that format's decoder (libjpeg-turbo, libpng, libwebp,
// libheif, giflib, or the BMP reader here), and the centre square it gives
// turned into sRGB from its profile, resampled to the texture's side, stood
// upright and given its alpha. Files are read
// as the decoder asks, never whole, but for WebP, whose decoder takes a buffer.
#include "pictures/pictures.h"

#include <cerrno>  // errno, ENOENT...
#include <cstdarg> // va_list
#include <cstdlib> // malloc, free
#include <cstring> // memcmp, strerror

#include <stb_image_resize.h>

#include "shell/platform.h"

namespace {

constexpr unsigned char OpaqueAlpha = 250; // as the sunset picture: a trace of the stars shows
constexpr size_t SniffBytes = 64;          // a HEIF's 'ftyp' box and its first brands
thread_local char Reason[200];

enum class Format { Unknown, Jpeg, Png, Gif, Bmp, Webp, Heif };

Format Sniff(const unsigned char* head, size_t length) {
    auto starts = [&](const char* magic, size_t n, size_t at = 0) {
        return length >= at + n && std::memcmp(head + at, magic, n) == 0;
    };
    // A JPEG's SOI then a marker: libjpeg takes no fill bytes before SOI.
    if (starts("\xFF\xD8\xFF", 3)) return Format::Jpeg;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return Format::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::Gif;
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return Format::Webp;
    if (IsHeif(head, length)) return Format::Heif;
    if (starts("BM", 2)) return Format::Bmp;
    return Format::Unknown;
}

const char* OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "a folder, not a picture file";
    case ENODEV:
        return "not a regular file (a pipe, a device or a socket)";
    case 0:
        return "cannot be opened";
    default:
        return strerror(error);
    }
}

struct FreeOnExit {
    void* memory;
    ~FreeOnExit() { free(memory); }
};

// The square resampled to side x side (area-averaged in sRGB when shrunk,
// bilinear when enlarged), spread to RGBA with its alpha and stood upright.
const char* FinishSquare(const DecodedSquare& square, int side, unsigned char* rgba) {
    const int channels = square.channels;
    size_t texels = size_t(side) * size_t(side);
    FreeOnExit upright{square.orientation == 1 ? nullptr : malloc(texels * 4)};
    if (square.orientation != 1 && !upright.memory) return "out of memory while resampling it";
    unsigned char* stored =
        square.orientation == 1 ? rgba : static_cast<unsigned char*>(upright.memory);
    if (square.scaler) { // averaged as the rows came
        FinishSquareScaler(square.scaler, OpaqueAlpha, stored);
        if (square.orientation != 1) OrientSquare(stored, side, square.orientation, rgba);
        return nullptr;
    }
    // Before resampling, which averages colours as sRGB ones; rows handed
    // one at a time were turned as they came.
    if (square.profile && !square.rowsHanded)
        ConvertToSrgb(square.profile, square.profileBytes, square.pixels,
                      size_t(square.side) * size_t(square.side), channels);
    FreeOnExit resampled{malloc(texels * 4)};
    if (!resampled.memory) return "out of memory while resampling it";
    unsigned char* scaled = static_cast<unsigned char*>(resampled.memory);
    stbir_filter filter = square.side >= side ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
    int alphaChannel = channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    if (!stbir_resize(square.pixels, square.side, square.side, square.side * channels, scaled, side,
                      side, side * channels, STBIR_TYPE_UINT8, channels, alphaChannel, 0,
                      STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filter, filter, STBIR_COLORSPACE_SRGB,
                      nullptr))
        return "out of memory while resampling it";
    unsigned char* spread = stored;
    if (channels == 4)
        std::memcpy(spread, scaled, texels * 4);
    else
        for (size_t i = 0; i < texels; ++i) {
            spread[i * 4] = scaled[i * 3];
            spread[i * 4 + 1] = scaled[i * 3 + 1];
            spread[i * 4 + 2] = scaled[i * 3 + 2];
            spread[i * 4 + 3] = OpaqueAlpha;
        }
    if (square.orientation != 1) OrientSquare(spread, side, square.orientation, rgba);
    return nullptr;
}

// The format's decoder on the input, then the square to the texture.
const char* Decode(PictureInput* input, const unsigned char* head, size_t headLength, int side,
                   unsigned char* rgba) {
    DecodedSquare square = {nullptr, 0, 3, 1};
    square.texture = rgba;
    const char* reason = nullptr;
    FreeOnExit whole{nullptr};
    switch (Sniff(head, headLength)) {
    case Format::Jpeg:
        reason = DecodeJpeg(input, side, &square);
        break;
    case Format::Png:
        reason = DecodePng(input, side, &square);
        break;
    case Format::Gif:
        reason = DecodeGif(input, side, &square);
        break;
    case Format::Bmp:
        reason = DecodeBmp(input, side, &square);
        break;
    case Format::Webp:
        // libwebp decodes from one buffer: a file is read whole, counted in
        // the decoder's memory, and not read at all when too large for it.
        if (input->bytes) {
            reason = DecodeWebp(input->bytes, input->length, side, &square);
            break;
        }
        if (input->length > MostDecoderBytes) {
            reason = DecoderMemoryReason();
            break;
        }
        whole.memory = malloc(input->length + 1);
        if (!whole.memory) {
            reason = "out of memory while reading it";
            break;
        }
        if (ReadInput(input, whole.memory, input->length) != input->length) {
            reason = "cannot be read";
            break;
        }
        reason =
            DecodeWebp(static_cast<unsigned char*>(whole.memory), input->length, side, &square);
        break;
    case Format::Heif:
        reason = DecodeHeif(input, side, &square);
        break;
    case Format::Unknown:
        reason = "not a picture this program reads (PNG, JPEG, WebP, HEIC, AVIF, BMP or GIF)";
        break;
    }
    free(whole.memory);
    whole.memory = nullptr;
    if (!reason) reason = FinishSquare(square, side, rgba);
    ReleaseSquare(&square);
    return reason;
}

} // namespace

size_t ReadInput(PictureInput* input, void* to, size_t count) {
    size_t got;
    if (input->bytes) {
        got = input->length - input->at < count ? input->length - input->at : count;
        std::memcpy(to, input->bytes + input->at, got);
    } else {
        got = fread(to, 1, count, input->file);
    }
    input->at += got;
    return got;
}

bool SkipInput(PictureInput* input, size_t count) {
    if (count > input->length - input->at) {
        input->at = input->length;
        return false;
    }
    if (!input->bytes && fseek(input->file, long(count), SEEK_CUR) != 0) return false;
    input->at += count;
    return true;
}

bool AllocateSquare(DecodedSquare* square, int side, int channels) {
    square->side = side;
    square->channels = channels;
    square->pixels = static_cast<unsigned char*>(
        calloc(size_t(side) * size_t(side), size_t(channels))); // black where a file falls short
    return square->pixels != nullptr;
}

const char* PixelLimitReason(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return "damaged (a picture without pixels)";
    if (width * height <= MostPicturePixels) return nullptr;
    return FormatReason("%llu x %llu pixels, more than the %d megapixels allowed",
                        static_cast<unsigned long long>(width),
                        static_cast<unsigned long long>(height), int(MostPicturePixels / 1000000));
}

const char* DecoderMemoryReason() {
    return FormatReason("needs more than the %d MB of memory a picture may take to decode",
                        int(MostDecoderBytes >> 20));
}

const char* FormatReason(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(Reason, sizeof Reason, format, arguments);
    va_end(arguments);
    return Reason;
}

const char* DecodePicture(const unsigned char* bytes, size_t length, int side,
                          unsigned char* rgba) {
    if (length > MostPictureFileBytes) return "larger than the 256 MB a picture file may take";
    static const unsigned char Nothing[1] = {0};
    PictureInput input = {bytes ? bytes : Nothing, bytes ? length : 0, 0, nullptr};
    // Told by the same first bytes as a file is: a HEIF's brands past them do not count.
    return Decode(&input, input.bytes, input.length < SniffBytes ? input.length : SniffBytes, side,
                  rgba);
}

const char* ReadPictureFile(const char* path, int side, unsigned char* rgba) {
    errno = 0;
    FILE* file = OpenRegularFile(path);
    if (!file) return OpenFailure(errno);
    // ftell's long has 32 bits on Windows: a larger file reads as too large.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || uint64_t(size) > MostPictureFileBytes || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return size < 0 ? "cannot be read" : "larger than the 256 MB a picture file may take";
    }
    PictureInput input = {nullptr, size_t(size), 0, file};
    unsigned char head[SniffBytes];
    size_t headLength = ReadInput(&input, head, sizeof head);
    const char* reason = nullptr;
    if (ferror(file) || fseek(file, 0, SEEK_SET) != 0)
        reason = "cannot be read";
    else {
        input.at = 0;
        reason = Decode(&input, head, headLength, side, rgba);
        if (ferror(file)) reason = "cannot be read";
    }
    fclose(file);
    return reason;
}
