// JPEG through libjpeg-turbo: decoded at the least of its M/8 scales whose
// centre square still covers the texture, only the square's columns
// decoded and the rows above it skipped, its EXIF orientation read from
// APP1 and its ICC profile from APP2. Errors leave by a long jump; warnings
// (damaged data, which the decoder fills in) do not stop it. A progress
// monitor stops a progressive file past MostJpegScans scans, or a decode no
// longer wanted, and the decoder's memory is capped, so no file costs
// unbounded time or memory.
#include "pictures/pictures.h"

#include <csetjmp> // setjmp, longjmp
#include <cstdio>  // jpeglib.h needs FILE first
#include <cstdlib> // free, malloc
#include <cstring> // memcmp, memcpy
#include <memory>  // unique_ptr
#include <new>     // nothrow

#include <jpeglib.h>
#include <jerror.h> // the codes of its messages

namespace {

// How a long jump left: the library's error, or our monitor's stop (its
// message then the whole reason).
constexpr int LeftWithError = 1, LeftStopped = 2;

struct ErrorExit {
    jpeg_error_mgr manager; // first, so the library's pointer is this struct's
    jmp_buf jump;
    int left = LeftWithError;
    char message[JMSG_LENGTH_MAX];
};

void LeaveWithError(j_common_ptr cinfo) {
    ErrorExit* error = reinterpret_cast<ErrorExit*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->jump, 1);
}

void Silent(j_common_ptr) {}

struct ScanLimit {
    jpeg_progress_mgr manager;
    ErrorExit* error;
};

void StopPastScanLimit(j_common_ptr cinfo) {
    ScanLimit* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    if (DecodeStopped()) {
        snprintf(limit->error->message, sizeof limit->error->message, "%s", DecodeStoppedReason);
        limit->error->left = LeftStopped;
        longjmp(limit->error->jump, 1);
    }
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    uint64_t pixels = uint64_t(decompress->image_width) * decompress->image_height;
    uint64_t most = pixels ? MostJpegScanPixels / pixels : MostJpegScans;
    if (most > uint64_t(MostJpegScans)) most = MostJpegScans;
    if (uint64_t(decompress->input_scan_number) <= most) return;
    snprintf(limit->error->message, sizeof limit->error->message,
             "more than the %d scans a JPEG of its size may take", int(most));
    limit->error->left = LeftStopped;
    longjmp(limit->error->jump, 1);
}

// The first APP1 segment that holds EXIF data, or 1.
int Orientation(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(marker->data, marker->data_length);
    return 1;
}

// Adobe's CMYK JPEGs store the inks inverted (255 is none), as most are.
void CmykToRgb(const unsigned char* cmyk, int count, bool inverted, unsigned char* rgb) {
    for (int i = 0; i < count; ++i, cmyk += 4, rgb += 3) {
        int k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            int ink = inverted ? cmyk[c] : 255 - cmyk[c];
            rgb[c] = (unsigned char)((ink * k + 127) / 255);
        }
    }
}

// The state a long jump may come back to, on the heap: a local changed
// after setjmp would be indeterminate after the jump.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorExit error;
    ScanLimit limit;
    JSAMPLE* row = nullptr;
    unsigned char* rgb = nullptr; // a CMYK row's colours
    bool created = false;
    ~Decoder() {
        free(row);
        free(rgb);
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

const char* Damaged(const char* message) {
    return FormatReason("damaged or truncated (%s)", message);
}

// The least M of libjpeg-turbo's M/8 scales (up to 8/8) whose centre square
// still covers the texture's side: the inverse DCT and all after it shrink with it.
void ChooseScale(j_decompress_ptr cinfo, int side) {
    cinfo->scale_denom = 8;
    for (unsigned m = 1; m <= 8; ++m) {
        cinfo->scale_num = m;
        jpeg_calc_output_dimensions(cinfo);
        unsigned least =
            cinfo->output_width < cinfo->output_height ? cinfo->output_width : cinfo->output_height;
        if (least >= unsigned(side)) return;
    }
}

} // namespace

const char* DecodeJpeg(PictureInput* input, int side, DecodedSquare* square) {
    std::unique_ptr<Decoder> owner(new (std::nothrow) Decoder);
    Decoder* const d = owner.get(); // set once, before setjmp
    if (!d) return "out of memory while decoding it";
    d->cinfo.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = LeaveWithError;
    d->error.manager.output_message = Silent;
    d->error.message[0] = 0;
    if (setjmp(d->error.jump)) {
        if (d->error.left == LeftStopped) return FormatReason("%s", d->error.message);
        if (d->error.manager.msg_code == JERR_NO_BACKING_STORE ||
            d->error.manager.msg_code == JERR_OUT_OF_MEMORY)
            return DecoderMemoryReason();
        return Damaged(d->error.message);
    }
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.mem->max_memory_to_use = long(MostDecoderBytes);
    d->limit.manager.progress_monitor = StopPastScanLimit;
    d->limit.error = &d->error;
    d->cinfo.progress = &d->limit.manager;
    if (input->bytes)
        jpeg_mem_src(&d->cinfo, input->bytes, static_cast<unsigned long>(input->length));
    else
        jpeg_stdio_src(&d->cinfo, input->file);
    jpeg_save_markers(&d->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d->cinfo, JPEG_APP0 + 2, 0xFFFF); // the ICC profile's parts
    jpeg_read_header(&d->cinfo, TRUE);
    if (const char* reason = PixelLimitReason(d->cinfo.image_width, d->cinfo.image_height))
        return reason;
    square->orientation = Orientation(&d->cinfo);
    JOCTET* profile = nullptr;
    unsigned profileBytes = 0;
    if (jpeg_read_icc_profile(&d->cinfo, &profile, &profileBytes)) {
        KeepProfile(square, profile, profileBytes);
        free(profile);
    }

    const bool cmyk =
        d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
    d->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    ChooseScale(&d->cinfo, side);
    jpeg_start_decompress(&d->cinfo);

    const int height = int(d->cinfo.output_height);
    const SquareCrop crop = CentreSquare(int(d->cinfo.output_width), height);
    if (crop.side <= 0) return "damaged (a picture without pixels)";
    // Only the square's columns: libjpeg-turbo widens them to whole blocks,
    // so the square starts `inset` pixels into each row it gives.
    JDIMENSION left = JDIMENSION(crop.x), columns = JDIMENSION(crop.side);
    jpeg_crop_scanline(&d->cinfo, &left, &columns);
    const size_t inset = size_t(crop.x) - left;
    const int components = d->cinfo.output_components;
    if (!StartSquare(square, crop.side, 3, side, true)) return "out of memory while decoding it";
    d->row = static_cast<JSAMPLE*>(malloc(size_t(d->cinfo.output_width) * size_t(components)));
    if (cmyk) d->rgb = static_cast<unsigned char*>(malloc(size_t(crop.side) * 3));
    if (!d->row || (cmyk && !d->rgb)) return "out of memory while decoding it";
    // The rows above the square are skipped (entropy-decoded, no more); those below, never read.
    if (crop.y > 0 && jpeg_skip_scanlines(&d->cinfo, JDIMENSION(crop.y)) != JDIMENSION(crop.y))
        return "damaged or truncated (the file ends early)";
    for (int y = 0; y < crop.side; ++y) {
        JSAMPROW rows[1] = {d->row};
        if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) break;
        const JSAMPLE* from = d->row + inset * size_t(components);
        if (cmyk) {
            CmykToRgb(from, crop.side, d->cinfo.saw_Adobe_marker, d->rgb);
            from = d->rgb;
        }
        PutSquareRow(square, y, from);
    }
    // No jpeg_finish_decompress: whatever follows the rows needed is never read.
    return nullptr;
}
