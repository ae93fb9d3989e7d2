// JPEG through libjpeg-turbo: decoded at the smallest DCT scale whose centre
// square still covers the texture, only the rows of that square kept, its
// EXIF orientation read from APP1. Errors leave by a long jump; warnings
// (damaged data, which the decoder fills in) do not stop it. A progress
// monitor stops a progressive file past MostJpegScans scans, and the
// decoder's memory is capped, so no file costs unbounded time or memory.
#include "pictures/pictures.h"

#include <csetjmp> // setjmp, longjmp
#include <cstdio>  // jpeglib.h needs FILE first
#include <cstdlib> // free, malloc
#include <cstring> // memcmp, memcpy

#include <jpeglib.h>
#include <jerror.h> // the codes of its messages

namespace {

struct ErrorExit {
    jpeg_error_mgr manager; // first, so the library's pointer is this struct's
    jmp_buf jump;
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
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    uint64_t pixels = uint64_t(decompress->image_width) * decompress->image_height;
    uint64_t most = pixels ? MostJpegScanPixels / pixels : MostJpegScans;
    if (most > uint64_t(MostJpegScans)) most = MostJpegScans;
    if (uint64_t(decompress->input_scan_number) <= most) return;
    ScanLimit* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    snprintf(limit->error->message, sizeof limit->error->message,
             "more than the %d scans a JPEG of its size may take", int(most));
    longjmp(limit->error->jump, 2);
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

// The state a long jump may come back to: only these outlive it.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorExit error;
    ScanLimit limit;
    JSAMPLE* row = nullptr;
    bool created = false;
    ~Decoder() {
        free(row);
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

const char* Damaged(const char* message) {
    return FormatReason("damaged or truncated (%s)", message);
}

} // namespace

const char* DecodeJpeg(PictureInput* input, int side, DecodedSquare* square) {
    Decoder d;
    d.cinfo.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = LeaveWithError;
    d.error.manager.output_message = Silent;
    d.error.message[0] = 0;
    int jumped = setjmp(d.error.jump);
    if (jumped) {
        free(square->pixels);
        square->pixels = nullptr;
        if (jumped == 2) return FormatReason("%s", d.error.message);
        if (d.error.manager.msg_code == JERR_NO_BACKING_STORE ||
            d.error.manager.msg_code == JERR_OUT_OF_MEMORY)
            return DecoderMemoryReason();
        return Damaged(d.error.message);
    }
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.mem->max_memory_to_use = long(MostDecoderBytes);
    d.limit.manager.progress_monitor = StopPastScanLimit;
    d.limit.error = &d.error;
    d.cinfo.progress = &d.limit.manager;
    if (input->bytes)
        jpeg_mem_src(&d.cinfo, input->bytes, static_cast<unsigned long>(input->length));
    else
        jpeg_stdio_src(&d.cinfo, input->file);
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    if (const char* reason = PixelLimitReason(d.cinfo.image_width, d.cinfo.image_height))
        return reason;
    square->orientation = Orientation(&d.cinfo);

    bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The smallest of 1/8, 1/4 and 1/2 whose centre square is still no smaller
    // than the texture: the work of the inverse DCT and all after it shrinks with it.
    SquareCrop full = CentreSquare(int(d.cinfo.image_width), int(d.cinfo.image_height));
    unsigned denominator = 8;
    while (denominator > 1 &&
           (unsigned(full.side) + denominator - 1) / denominator < unsigned(side))
        denominator /= 2;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = denominator;
    jpeg_start_decompress(&d.cinfo);

    const int width = int(d.cinfo.output_width), height = int(d.cinfo.output_height);
    const int components = d.cinfo.output_components;
    SquareCrop crop = CentreSquare(width, height);
    if (crop.side <= 0) return "damaged (a picture without pixels)";
    if (!AllocateSquare(square, crop.side, 3)) return "out of memory while decoding it";
    d.row = static_cast<JSAMPLE*>(malloc(size_t(width) * size_t(components)));
    if (!d.row) {
        free(square->pixels);
        square->pixels = nullptr;
        return "out of memory while decoding it";
    }
    // Rows above the square are decoded and dropped; those below, never read.
    const int lastRow = crop.y + crop.side;
    while (int(d.cinfo.output_scanline) < lastRow) {
        int y = int(d.cinfo.output_scanline);
        JSAMPROW rows[1] = {d.row};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) break;
        if (y < crop.y) continue;
        unsigned char* to = square->pixels + size_t(y - crop.y) * size_t(crop.side) * 3;
        const JSAMPLE* from = d.row + size_t(crop.x) * size_t(components);
        if (cmyk)
            CmykToRgb(from, crop.side, d.cinfo.saw_Adobe_marker, to);
        else
            std::memcpy(to, from, size_t(crop.side) * 3);
    }
    // No jpeg_finish_decompress: whatever follows the rows needed is never read.
    return nullptr;
}
