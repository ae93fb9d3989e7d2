// PNG through libpng: 16 bits a channel stripped to 8, palette and grey
// expanded to RGB, a PNG's own alpha (an alpha channel or a tRNS chunk) kept,
// its orientation from an eXIf chunk and its ICC profile from iCCP.
// Only the rows up to the centre square's last are inflated (the file is
// pushed to libpng a block at a time), so data that
// inflates far past what the picture needs is never read; the ancillary
// chunks the picture does not need are passed over undecompressed.
#include "pictures/pictures.h"

#include <csetjmp> // setjmp
#include <cstdlib> // free
#include <cstring> // memcpy
#include <memory>  // unique_ptr
#include <new>     // nothrow

#include <png.h>

namespace {

// Chunks that libpng would otherwise decompress or keep: none changes the pixels shown.
// (eXIf and iCCP do: the picture's orientation and colours.)
constexpr png_byte IgnoredChunks[] = "bKGD\0cHRM\0gAMA\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                     "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int IgnoredChunkCount = 15;
constexpr png_byte ExifChunk[] = "eXIf";
constexpr png_uint_32 MostSide = 1000000;            // libpng's own default, said here
constexpr png_alloc_size_t MostChunkBytes = 8000000; // likewise
constexpr png_uint_32 MostAncillaryChunks = 1000;
constexpr size_t ReadBlockBytes = 16384;
constexpr size_t HeaderSizeEnd = 24; // the signature, IHDR's length and type, width, height

struct Failure {
    char message[160];
};

void LeaveWithError(png_structp png, png_const_charp message) {
    Failure* failure = static_cast<Failure*>(png_get_error_ptr(png));
    snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// What the callbacks share, and what a long jump may come back to: on the
// heap, as a local changed after setjmp would be indeterminate after the jump.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure = {};
    const char* reason = nullptr; // a refusal the callbacks made
    DecodedSquare* square = nullptr;
    SquareCrop crop = {};
    int channels = 3;
    int side = 0;            // the texture's
    png_uint_32 lastRow = 0; // one past the square's last
    int lastPass = 0;        // the last pass that holds pixels
    bool interlaced = false, done = false;
    ~Decoder() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

Decoder* Of(png_structp png) {
    return static_cast<Decoder*>(png_get_progressive_ptr(png));
}

void Refuse(Decoder* d, const char* reason) {
    d->reason = reason;
    png_error(d->png, reason);
}

// The header has been read: the limits, the transforms, the square.
void HeaderRead(png_structp png, png_infop info) {
    Decoder* d = Of(png);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (const char* reason = PixelLimitReason(width, height)) Refuse(d, reason);
    // Chunks before the pixels: where a viewer finds them.
    // libpng's pushed reading takes eXIf for a chunk it does not know.
    png_unknown_chunkp unknown = nullptr;
    const int unknownCount = png_get_unknown_chunks(png, info, &unknown);
    for (int i = 0; i < unknownCount; ++i)
        if (std::memcmp(unknown[i].name, "eXIf", 4) == 0 && unknown[i].data)
            d->square->orientation = TiffOrientation(unknown[i].data, unknown[i].size);
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) && profile)
        KeepProfile(d->square, profile, profileBytes);
    const int colourType = png_get_color_type(png, info);
    const bool keepAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // Interlaced rows come pass by pass, each pixel placed where it belongs:
    // libpng's own combining would hold the whole picture.
    d->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    d->channels = png_get_channels(png, info);
    if (d->channels != (keepAlpha ? 4 : 3))
        Refuse(d, "damaged (a colour type this program cannot read)");
    d->crop = CentreSquare(int(width), int(height));
    d->lastRow = png_uint_32(d->crop.y + d->crop.side);
    for (int pass = 0; pass < (d->interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass)
        if (!d->interlaced || (PNG_PASS_ROWS(height, pass) && PNG_PASS_COLS(width, pass)))
            d->lastPass = pass;
    // Interlaced rows come pass by pass, each a part of its row: those are
    // placed in the square held whole; others are averaged into the texture as they come.
    if (!(d->interlaced ? AllocateSquare(d->square, d->crop.side, d->channels)
                        : StartSquare(d->square, d->crop.side, d->channels, d->side, true)))
        Refuse(d, "out of memory while decoding it");
}

// One row of the picture, or of an interlaced pass's smaller picture.
void RowRead(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    Decoder* d = Of(png);
    if (DecodeStopped()) Refuse(d, DecodeStoppedReason);
    if (!row || d->done) return;
    png_uint_32 y = number, startColumn = 0, columnStep = 1, rowStep = 1;
    if (d->interlaced) {
        rowStep = PNG_PASS_ROW_OFFSET(pass);
        y = PNG_PASS_START_ROW(pass) + number * rowStep;
        startColumn = PNG_PASS_START_COL(pass), columnStep = PNG_PASS_COL_OFFSET(pass);
    }
    const SquareCrop& crop = d->crop;
    const size_t channels = size_t(d->channels);
    if (y >= png_uint_32(crop.y) && y < d->lastRow && !d->interlaced) {
        PutSquareRow(d->square, int(y - png_uint_32(crop.y)), row + size_t(crop.x) * channels);
    } else if (y >= png_uint_32(crop.y) && y < d->lastRow) {
        unsigned char* to =
            d->square->pixels + size_t(y - png_uint_32(crop.y)) * size_t(crop.side) * channels;
        if (columnStep == 1)
            std::memcpy(to, row + size_t(crop.x) * channels, size_t(crop.side) * channels);
        else
            for (png_uint_32 x = startColumn, c = 0; x < png_uint_32(crop.x + crop.side);
                 x += columnStep, ++c)
                if (x >= png_uint_32(crop.x))
                    std::memcpy(to + size_t(x - png_uint_32(crop.x)) * channels,
                                row + size_t(c) * channels, channels);
    }
    // The square is whole: no block of the file after this one is handed over.
    // (png_process_data_pause from here would upset libpng's count of its
    // buffer.) Past a picture's last row libpng inflates nothing more.
    if (pass == d->lastPass && y + rowStep >= d->lastRow) d->done = true;
}

} // namespace

const char* DecodePng(PictureInput* input, int side, DecodedSquare* square) {
    std::unique_ptr<Decoder> owner(new (std::nothrow) Decoder);
    Decoder* const d = owner.get(); // set once, before setjmp
    if (!d) return "out of memory while decoding it";
    d->square = square;
    d->side = side;
    d->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &d->failure, LeaveWithError, IgnoreWarning);
    if (!d->png) return "out of memory while decoding it";
    d->info = png_create_info_struct(d->png);
    if (!d->info) return "out of memory while decoding it";
    if (setjmp(png_jmpbuf(d->png))) {
        if (d->reason) return d->reason;
        return FormatReason("damaged or truncated (%s)", d->failure.message);
    }
    // A chunk's checksum is not checked, as before libpng: damage in the
    // pixels still shows in the compressed data's own check.
    png_set_crc_action(d->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_user_limits(d->png, MostSide, MostSide);
    png_set_chunk_malloc_max(d->png, MostChunkBytes);
    png_set_chunk_cache_max(d->png, MostAncillaryChunks);
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, IgnoredChunks, IgnoredChunkCount);
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_ALWAYS, ExifChunk, 1);
    // libpng's pushed reading: the file is handed over a block at a time and
    // no more once the square is whole. Pulled reading would inflate all the
    // rest of the data after the picture's last row.
    png_set_progressive_read_fn(d->png, d, HeaderRead, RowRead, nullptr);
    unsigned char block[ReadBlockBytes];
    for (bool first = true; !d->done; first = false) {
        size_t got = ReadInput(input, block, sizeof block);
        if (got == 0) png_error(d->png, "the file ends early");
        // The size, from the header chunk itself: libpng tells it only when
        // the pixels begin, and a file may end before.
        if (first && got >= HeaderSizeEnd && std::memcmp(block + 12, "IHDR", 4) == 0)
            if (const char* reason =
                    PixelLimitReason(png_get_uint_32(block + 16), png_get_uint_32(block + 20)))
                return reason;
        png_process_data(d->png, d->info, block, got);
    }
    return nullptr;
}
