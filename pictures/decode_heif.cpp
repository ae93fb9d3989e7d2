// HEIC and AVIF (and the other HEIF kinds) through libheif, with libde265
// for HEVC and dav1d for AV1: the primary image only, its tiles put
// together, turned and mirrored as its 'irot' and 'imir' say (libheif's
// default), 10-bit pictures brought to 8, its alpha kept, its ICC profile
// handed on. libheif decodes the whole picture before anything can be
// cropped, so the limits are checked from the header first: the pixels,
// the items (each grid tile costs a decoder's start) and the memory.
#include "pictures/pictures.h"

#include <cstdlib> // malloc
#include <cstring> // memcmp, memcpy

#include <libheif/heif.h>

namespace {

// libheif's own bound on a side, set outright rather than left to its
// default: no picture within the 64 megapixels is wider, bar strips under a
// thousand pixels high.
constexpr int MostSide = 65536;
// Items in the file (each tile of a grid is one): a phone's 12 MP photo has
// 48 tiles and a few more items, a 64 MP picture in 256-pixel tiles 977. Each
// tile starts a decoder, so tiles without end would cost seconds.
constexpr uint32_t MostItems = 1024;
// Looking for the item table reads no further into the file than this.
constexpr size_t MostMetaBytes = size_t(1) << 20;
constexpr size_t BoxHeaderBytes = 8, FullBoxBytes = 4;

const char* const Brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                              "mif1", "msf1", "avif", "avis"};

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// libheif's reader over the picture's input.
int64_t Position(void* input) {
    return int64_t(static_cast<PictureInput*>(input)->at);
}
int Read(void* to, size_t size, void* input) {
    return ReadInput(static_cast<PictureInput*>(input), to, size) == size ? 0 : 1;
}
int Seek(int64_t position, void* data) {
    PictureInput* input = static_cast<PictureInput*>(data);
    if (position < 0 || uint64_t(position) > input->length) return 1;
    if (!input->bytes && fseek(input->file, long(position), SEEK_SET) != 0) return 1;
    input->at = size_t(position);
    return 0;
}
heif_reader_grow_status Grow(int64_t size, void* input) {
    return uint64_t(size) <= static_cast<PictureInput*>(input)->length
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}
const heif_reader Reader = {1, Position, Read, Seek, Grow};

// The number of items the file's 'meta' box lists in its 'iinf', or 0 when
// there is none to be found near the start (libheif then says what is wrong).
uint32_t ItemCount(PictureInput* input) {
    unsigned char header[BoxHeaderBytes + FullBoxBytes + 4];
    size_t at = 0, end = input->length;
    bool inMeta = false;
    while (at + BoxHeaderBytes <= end && at < MostMetaBytes) {
        if (Seek(int64_t(at), input) != 0 || ReadInput(input, header, sizeof header) < BoxHeaderBytes)
            return 0;
        uint64_t size = Big32(header);
        if (size < BoxHeaderBytes || size > end - at) return 0; // 64-bit sizes: not near the start
        if (std::memcmp(header + 4, "meta", 4) == 0 && !inMeta) {
            inMeta = true;
            end = at + size_t(size);
            at += BoxHeaderBytes + FullBoxBytes;
            continue;
        }
        if (inMeta && std::memcmp(header + 4, "iinf", 4) == 0) {
            if (size < sizeof header) return 0;
            return header[8] == 0 ? uint32_t(header[12]) << 8 | header[13] : Big32(header + 12);
        }
        at += size_t(size);
    }
    return 0;
}

struct Decoder {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    heif_decoding_options* options = nullptr;
    ~Decoder() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (options) heif_decoding_options_free(options);
        if (context) heif_context_free(context);
    }
};

const char* Refused(const heif_error& error) {
    if (error.code == heif_error_Memory_allocation_error) return "out of memory while decoding it";
    if (error.code == heif_error_Unsupported_filetype ||
        error.code == heif_error_Unsupported_feature)
        return FormatReason("a HEIF this program cannot read (%s)", error.message);
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        return FormatReason("beyond the decoder's limits (%s)", error.message);
    return FormatReason("damaged or truncated (%s)", error.message);
}

} // namespace

bool IsHeif(const unsigned char* head, size_t length) {
    if (length < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
    size_t end = Big32(head) < length ? Big32(head) : length;
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) // the major brand, then the compatible
        for (const char* brand : Brands)
            if (std::memcmp(head + at, brand, 4) == 0) return true;
    return false;
}

const char* DecodeHeif(PictureInput* input, int, DecodedSquare* square) {
    uint32_t items = ItemCount(input);
    if (items > MostItems)
        return FormatReason("%u items (grid tiles), more than the %u a HEIF picture may hold",
                            unsigned(items), unsigned(MostItems));
    if (Seek(0, input) != 0) return "cannot be read";
    Decoder d;
    d.context = heif_context_alloc();
    if (!d.context) return "out of memory while decoding it";
    heif_context_set_maximum_image_size_limit(d.context, MostSide);
    // Tiles on this thread: the loader runs below the frames and keeps to one core.
    heif_context_set_max_decoding_threads(d.context, 0);
    heif_error error =
        input->bytes ? heif_context_read_from_memory_without_copy(d.context, input->bytes,
                                                                  input->length, nullptr)
                     : heif_context_read_from_reader(d.context, &Reader, input, nullptr);
    if (error.code != heif_error_Ok) return Refused(error);
    error = heif_context_get_primary_image_handle(d.context, &d.handle);
    if (error.code != heif_error_Ok) return Refused(error);

    // The stored size ('ispe'), before any turn; a grid's is the whole picture's.
    const int storedWidth = heif_image_handle_get_ispe_width(d.handle);
    const int storedHeight = heif_image_handle_get_ispe_height(d.handle);
    if (storedWidth <= 0 || storedHeight <= 0) return "damaged (a HEIF picture without a size)";
    if (const char* reason = PixelLimitReason(uint64_t(storedWidth), uint64_t(storedHeight)))
        return reason;
    // What libheif holds at once: the decoded planes (up to 3 samples a
    // pixel, 2 bytes each past 8 bits, and the alpha plane) and the RGB(A)
    // picture made from them.
    const bool alpha = heif_image_handle_has_alpha_channel(d.handle) != 0;
    const int channels = alpha ? 4 : 3;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(d.handle);
    const uint64_t sampleBytes = bits > 8 ? 2 : 1;
    const uint64_t held =
        uint64_t(storedWidth) * uint64_t(storedHeight) * (sampleBytes * (alpha ? 4 : 3) + channels);
    if (held > MostDecoderBytes) return DecoderMemoryReason();
    if (DecodeStopped()) return DecodeStoppedReason;

    const heif_color_profile_type colour = heif_image_handle_get_color_profile_type(d.handle);
    if (colour == heif_color_profile_type_prof || colour == heif_color_profile_type_rICC) {
        size_t bytes = heif_image_handle_get_raw_color_profile_size(d.handle);
        if (bytes > 0 && bytes <= MostProfileBytes) {
            unsigned char* profile = static_cast<unsigned char*>(malloc(bytes));
            if (profile &&
                heif_image_handle_get_raw_color_profile(d.handle, profile).code == heif_error_Ok)
                KeepProfile(square, profile, bytes);
            free(profile);
        }
    }

    d.options = heif_decoding_options_alloc();
    if (!d.options) return "out of memory while decoding it";
    d.options->ignore_transformations = 0; // turned and mirrored as stored
    d.options->convert_hdr_to_8bit = 1;
    error = heif_decode_image(d.handle, &d.image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              d.options);
    if (error.code != heif_error_Ok) return Refused(error);
    if (DecodeStopped()) return DecodeStoppedReason;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(d.image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(d.image, heif_channel_interleaved);
    const int height = heif_image_get_height(d.image, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * channels ||
        heif_image_get_bits_per_pixel_range(d.image, heif_channel_interleaved) != 8)
        return "damaged (a HEIF picture the decoder gave no pixels for)";
    SquareCrop crop = CentreSquare(width, height);
    if (!AllocateSquare(square, crop.side, channels)) return "out of memory while decoding it";
    for (int y = 0; y < crop.side; ++y)
        std::memcpy(square->pixels + size_t(y) * size_t(crop.side) * size_t(channels),
                    plane + size_t(crop.y + y) * size_t(stride) + size_t(crop.x) * size_t(channels),
                    size_t(crop.side) * size_t(channels));
    return nullptr;
}
