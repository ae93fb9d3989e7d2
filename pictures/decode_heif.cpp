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
#include <vector>  // the header's bytes

#include <libheif/heif.h>

namespace {

// libheif's own bound on a side, of the picture and of anything it decodes
// for it (a tile whose coded size claims more than its header), set outright:
// its default lets a crafted file's tile take 700 MB and seconds. A 64 MP
// panorama is 16384 x 3906.
constexpr int MostSide = 16384;
// Items in the file (each tile of a grid is one): a phone's 12 MP photo has
// 48 tiles and a few more items, a 64 MP picture in 256-pixel tiles 977. Each
// tile starts a decoder, so tiles without end would cost seconds.
constexpr uint32_t MostItems = 1024;
// Looking for the item table reads no further into the file than this.
constexpr size_t MostMetaBytes = size_t(1) << 20;
constexpr size_t BoxHeaderBytes = 8, FullBoxBytes = 4;

const char* const Brands[] = {"heic", "heix", "heim", "heis", "hevc",
                              "hevx", "mif1", "msf1", "avif", "avis"};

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

// What the header says before libheif decodes: the items (each tile of a
// grid is one) and, when the primary picture is a grid, the size its grid
// data gives, which libheif decodes to whatever the picture's 'ispe' says.
struct Header {
    const char* refused = nullptr; // a header this decoder will not take
    uint32_t items = 0;
    uint64_t gridWidth = 0, gridHeight = 0; // 0: not a grid, or not found
};

// A bounds-checked reader of big-endian numbers in a box's bytes.
struct Bytes {
    const unsigned char* at;
    size_t left;
    bool ok = true;
    uint64_t Take(size_t n) {
        if (n > left || n > 8) {
            ok = false, left = 0;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = v << 8 | at[i];
        at += n, left -= n;
        return v;
    }
};

// The child of [body, body + size) of type `type`: its contents (after the header).
bool Child(const unsigned char* body, size_t size, const char* type, Bytes* child) {
    for (size_t at = 0; at + BoxHeaderBytes <= size;) {
        size_t box = Big32(body + at);
        if (box < BoxHeaderBytes || box > size - at) return false;
        if (std::memcmp(body + at + 4, type, 4) == 0) {
            *child = {body + at + BoxHeaderBytes, box - BoxHeaderBytes};
            return true;
        }
        at += box;
    }
    return false;
}

Header ReadHeader(PictureInput* input) {
    Header header;
    unsigned char box[BoxHeaderBytes];
    size_t at = 0;
    // The 'meta' box among the first top-level boxes.
    for (;;) {
        if (at + BoxHeaderBytes > input->length || at >= MostMetaBytes) return header;
        if (Seek(int64_t(at), input) != 0 || ReadInput(input, box, sizeof box) != sizeof box)
            return header;
        size_t size = Big32(box);
        if (size < BoxHeaderBytes || size > input->length - at) return header; // libheif says why
        if (std::memcmp(box + 4, "meta", 4) == 0) break;
        at += size;
    }
    const size_t metaBytes = Big32(box) - BoxHeaderBytes;
    if (metaBytes > MostMetaBytes) {
        header.refused = "a HEIF header of more than 1 MB, which no picture needs";
        return header;
    }
    std::vector<unsigned char> meta(metaBytes);
    if (ReadInput(input, meta.data(), metaBytes) != metaBytes || metaBytes < FullBoxBytes)
        return header;
    const unsigned char* body = meta.data() + FullBoxBytes;
    const size_t bodyBytes = metaBytes - FullBoxBytes;

    Bytes iinf{}, pitm{}, iloc{}, idat{};
    if (!Child(body, bodyBytes, "iinf", &iinf)) return header;
    const int iinfVersion = int(iinf.Take(1));
    iinf.Take(3);
    header.items = uint32_t(iinf.Take(iinfVersion == 0 ? 2 : 4));
    if (header.items > MostItems || !Child(body, bodyBytes, "pitm", &pitm)) return header;
    const int pitmVersion = int(pitm.Take(1));
    pitm.Take(3);
    const uint64_t primary = pitm.Take(pitmVersion == 0 ? 2 : 4);
    // Is the primary item a grid? Its 'infe' (version 2 or 3) says.
    bool grid = false;
    for (Bytes entries = iinf; entries.ok && entries.left >= BoxHeaderBytes;) {
        size_t size = size_t(entries.Take(4));
        if (size < BoxHeaderBytes || size - 4 > entries.left) break;
        Bytes infe{entries.at + 4, size - BoxHeaderBytes};
        const bool isInfe = std::memcmp(entries.at, "infe", 4) == 0;
        entries.at += size - 4, entries.left -= size - 4;
        if (!isInfe) continue;
        const int version = int(infe.Take(1));
        infe.Take(3);
        if (version < 2) continue;
        const uint64_t id = infe.Take(version == 2 ? 2 : 4);
        infe.Take(2); // protection index
        if (infe.ok && id == primary && infe.left >= 4) grid = std::memcmp(infe.at, "grid", 4) == 0;
    }
    if (!grid || !Child(body, bodyBytes, "iloc", &iloc)) return header;
    // Where the grid's data lies: its first extent, in the file or in 'idat'.
    const int version = int(iloc.Take(1));
    iloc.Take(3);
    const uint64_t sizes = iloc.Take(2);
    const size_t offsetSize = size_t(sizes >> 12 & 15), lengthSize = size_t(sizes >> 8 & 15),
                 baseSize = size_t(sizes >> 4 & 15),
                 indexSize = version >= 1 ? size_t(sizes & 15) : 0;
    const uint64_t count = iloc.Take(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && iloc.ok; ++i) {
        const uint64_t id = iloc.Take(version < 2 ? 2 : 4);
        const uint64_t method = version >= 1 ? iloc.Take(2) & 15 : 0;
        iloc.Take(2); // data reference
        const uint64_t base = iloc.Take(baseSize);
        const uint64_t extents = iloc.Take(2);
        uint64_t offset = 0, length = 0;
        for (uint64_t e = 0; e < extents && iloc.ok; ++e) {
            iloc.Take(indexSize);
            uint64_t o = iloc.Take(offsetSize), l = iloc.Take(lengthSize);
            if (e == 0) offset = base + o, length = l;
        }
        if (!iloc.ok || id != primary) continue;
        unsigned char data[12] = {};
        size_t got = 0;
        if (method == 1 && Child(body, bodyBytes, "idat", &idat) && offset < idat.left) {
            got =
                idat.left - size_t(offset) < sizeof data ? idat.left - size_t(offset) : sizeof data;
            std::memcpy(data, idat.at + offset, got);
        } else if (method == 0 && offset < input->length && Seek(int64_t(offset), input) == 0) {
            got = ReadInput(input, data, sizeof data);
        }
        if (length < got) got = size_t(length);
        // version, flags, rows - 1, columns - 1, then the size in 16 or 32 bits.
        Bytes g{data, got};
        g.Take(1);
        const size_t field = (g.Take(1) & 1) ? 4 : 2;
        g.Take(2);
        const uint64_t w = g.Take(field), h = g.Take(field);
        if (g.ok) header.gridWidth = w, header.gridHeight = h;
        break;
    }
    return header;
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

const char* Refused(heif_error error) {
    // libheif's messages may end in a line break: the reason is one line.
    char message[160];
    snprintf(message, sizeof message, "%s", error.message ? error.message : "");
    message[strcspn(message, "\r\n")] = 0;
    error.message = message;
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        return FormatReason("beyond the decoder's limits (%s)", error.message);
    if (error.code == heif_error_Memory_allocation_error) return "out of memory while decoding it";
    if (error.code == heif_error_Unsupported_filetype ||
        error.code == heif_error_Unsupported_feature)
        return FormatReason("a HEIF this program cannot read (%s)", error.message);
    return FormatReason("damaged or truncated (%s)", error.message);
}

} // namespace

bool IsHeif(const unsigned char* head, size_t length) {
    if (length < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
    size_t end = Big32(head) < length ? Big32(head) : length;
    for (size_t at = 8; at + 4 <= end;
         at += at == 8 ? 8 : 4) // the major brand, then the compatible
        for (const char* brand : Brands)
            if (std::memcmp(head + at, brand, 4) == 0) return true;
    return false;
}

const char* DecodeHeif(PictureInput* input, int side, DecodedSquare* square) {
    const Header header = ReadHeader(input);
    if (header.refused) return header.refused;
    if (header.items > MostItems)
        return FormatReason("%u items (grid tiles), more than the %u a HEIF picture may hold",
                            unsigned(header.items), unsigned(MostItems));
    // A grid's own size, which may claim more than its 'ispe' does.
    if (header.gridWidth || header.gridHeight)
        if (const char* reason = PixelLimitReason(header.gridWidth, header.gridHeight))
            return reason;
    if (Seek(0, input) != 0) return "cannot be read";
    Decoder d;
    d.context = heif_context_alloc();
    if (!d.context) return "out of memory while decoding it";
    heif_context_set_maximum_image_size_limit(d.context, MostSide);
    // Tiles on this thread: the loader runs below the frames and keeps to one core.
    heif_context_set_max_decoding_threads(d.context, 0);
    heif_error error = input->bytes
                           ? heif_context_read_from_memory_without_copy(d.context, input->bytes,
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
    uint64_t pixels = uint64_t(storedWidth) * uint64_t(storedHeight);
    if (header.gridWidth * header.gridHeight > pixels)
        pixels = header.gridWidth * header.gridHeight;
    const uint64_t held = pixels * (sampleBytes * (alpha ? 4 : 3) + channels);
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
    const uint8_t* plane =
        heif_image_get_plane_readonly(d.image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(d.image, heif_channel_interleaved);
    const int height = heif_image_get_height(d.image, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * channels ||
        heif_image_get_bits_per_pixel_range(d.image, heif_channel_interleaved) != 8)
        return "damaged (a HEIF picture the decoder gave no pixels for)";
    // The square's rows straight from libheif's picture into the texture.
    SquareCrop crop = CentreSquare(width, height);
    if (!StartSquare(square, crop.side, channels, side, true))
        return "out of memory while decoding it";
    for (int y = 0; y < crop.side; ++y)
        PutSquareRow(square, y,
                     plane + size_t(crop.y + y) * size_t(stride) +
                         size_t(crop.x) * size_t(channels));
    return nullptr;
}
