// PNG through libpng: 16 bits a channel stripped to 8, palette and grey
// expanded to RGB, a PNG's own alpha (an alpha channel or a tRNS chunk) kept.
// Only the rows up to the centre square's last are inflated, so data that
// inflates far past what the picture needs is never read; the ancillary
// chunks the picture does not need are passed over undecompressed.
#include "resources/resources.h"

#include <csetjmp> // setjmp
#include <cstdlib> // free, malloc
#include <cstring> // memcpy

#include <png.h>

namespace {

// Chunks that libpng would otherwise decompress or keep: none changes the pixels shown.
constexpr png_byte IgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                     "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int IgnoredChunkCount = 17;
constexpr png_uint_32 MostSide = 1000000;            // libpng's own default, said here
constexpr png_alloc_size_t MostChunkBytes = 8000000; // likewise
constexpr png_uint_32 MostAncillaryChunks = 1000;

void Read(png_structp png, png_bytep to, size_t count) {
    PictureInput* input = static_cast<PictureInput*>(png_get_io_ptr(png));
    if (ReadInput(input, to, count) != count) png_error(png, "the file ends early");
}

struct Failure {
    char message[160];
};

void LeaveWithError(png_structp png, png_const_charp message) {
    Failure* failure = static_cast<Failure*>(png_get_error_ptr(png));
    snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// What a long jump may come back to.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
    Failure failure = {};
    ~Decoder() {
        free(row);
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

} // namespace

const char* DecodePng(PictureInput* input, int, DecodedSquare* square) {
    Decoder d;
    d.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.failure, LeaveWithError, IgnoreWarning);
    if (!d.png) return "out of memory while decoding it";
    d.info = png_create_info_struct(d.png);
    if (!d.info) return "out of memory while decoding it";
    if (setjmp(png_jmpbuf(d.png))) {
        free(square->pixels);
        square->pixels = nullptr;
        return FormatReason("damaged or truncated (%s)", d.failure.message);
    }
    png_set_read_fn(d.png, input, Read);
    // A chunk's checksum is not checked, as before libpng: damage in the
    // pixels still shows in the compressed data's own check.
    png_set_crc_action(d.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_user_limits(d.png, MostSide, MostSide);
    png_set_chunk_malloc_max(d.png, MostChunkBytes);
    png_set_chunk_cache_max(d.png, MostAncillaryChunks);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, IgnoredChunks, IgnoredChunkCount);
    png_read_info(d.png, d.info);

    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (const char* reason = PixelLimitReason(width, height)) return reason;
    const int colourType = png_get_color_type(d.png, d.info);
    const bool keepAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    png_set_strip_16(d.png);
    png_set_packing(d.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(d.png, d.info) < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(d.png);
    // Interlaced rows come pass by pass, each pixel placed where it belongs:
    // libpng's own combining would hold the whole picture.
    const int passes = png_get_interlace_type(d.png, d.info) == PNG_INTERLACE_ADAM7
                           ? PNG_INTERLACE_ADAM7_PASSES
                           : 1;
    png_read_update_info(d.png, d.info);
    const int channels = png_get_channels(d.png, d.info);
    if (channels != (keepAlpha ? 4 : 3)) return "damaged (a colour type this program cannot read)";

    SquareCrop crop = CentreSquare(int(width), int(height));
    if (!AllocateSquare(square, crop.side, channels)) return "out of memory while decoding it";
    d.row = static_cast<png_bytep>(malloc(png_get_rowbytes(d.png, d.info)));
    if (!d.row) {
        free(square->pixels);
        square->pixels = nullptr;
        return "out of memory while decoding it";
    }
    const png_uint_32 lastRow = png_uint_32(crop.y + crop.side);
    for (int pass = 0; pass < passes; ++pass) {
        png_uint_32 startRow = 0, startColumn = 0, rowStep = 1, columnStep = 1;
        png_uint_32 rows = height, columns = width;
        if (passes > 1) {
            startRow = PNG_PASS_START_ROW(pass), startColumn = PNG_PASS_START_COL(pass);
            rowStep = PNG_PASS_ROW_OFFSET(pass), columnStep = PNG_PASS_COL_OFFSET(pass);
            rows = PNG_PASS_ROWS(height, pass), columns = PNG_PASS_COLS(width, pass);
            if (rows == 0 || columns == 0) continue; // libpng passes over an empty pass too
        }
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_uint_32 y = startRow + r * rowStep;
            // Past the square's last row nothing more is read, in the last pass.
            if (y >= lastRow && pass == passes - 1) break;
            png_read_row(d.png, d.row, nullptr);
            if (y < png_uint_32(crop.y) || y >= lastRow) continue;
            unsigned char* to = square->pixels + size_t(y - png_uint_32(crop.y)) *
                                                     size_t(crop.side) * size_t(channels);
            if (columnStep == 1) {
                std::memcpy(to, d.row + size_t(crop.x) * size_t(channels),
                            size_t(crop.side) * size_t(channels));
                continue;
            }
            for (png_uint_32 c = 0; c < columns; ++c) {
                png_uint_32 x = startColumn + c * columnStep;
                if (x < png_uint_32(crop.x)) continue;
                if (x >= png_uint_32(crop.x + crop.side)) break;
                std::memcpy(to + size_t(x - png_uint_32(crop.x)) * size_t(channels),
                            d.row + size_t(c) * size_t(channels), size_t(channels));
            }
        }
    }
    return nullptr;
}
