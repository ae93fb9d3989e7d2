// GIF through giflib: the first frame only, read record by record (never
// the whole file's frames), placed on its canvas and its centre square kept.
// Rows past the square's last are never decompressed; a frame's LZW codes
// cost at most a few steps for each pixel they give. Transparent pixels and
// the canvas outside the frame are black: only PNG and WebP keep alpha.
#include "pictures/pictures.h"

#include <cstdlib> // free, malloc
#include <cstring> // memset

#include <gif_lib.h>

namespace {

constexpr int GraphicsControl = 0xF9;
// The rows of an interlaced frame in the order they are stored: every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
constexpr int InterlaceStart[] = {0, 4, 2, 1}, InterlaceStep[] = {8, 8, 4, 2};

int Read(GifFileType* gif, GifByteType* to, int count) {
    return int(ReadInput(static_cast<PictureInput*>(gif->UserData), to, size_t(count)));
}

const char* Damaged(int error) {
    const char* message = GifErrorString(error);
    return FormatReason("damaged or truncated (%s)", message ? message : "unknown error");
}

struct Decoder {
    GifFileType* gif = nullptr;
    GifPixelType* line = nullptr;
    unsigned char* rgb = nullptr; // the square's part of a row
    ~Decoder() {
        free(line);
        free(rgb);
        if (gif) DGifCloseFile(gif, nullptr);
    }
};

// The frame's stored row `row` is canvas row Top + this.
int FrameRow(int row, int height, bool interlaced) {
    if (!interlaced) return row;
    for (int pass = 0; pass < 4; ++pass) {
        int rows = (height - InterlaceStart[pass] + InterlaceStep[pass] - 1) / InterlaceStep[pass];
        if (rows < 0) rows = 0;
        if (row < rows) return InterlaceStart[pass] + row * InterlaceStep[pass];
        row -= rows;
    }
    return height; // not reached for row < height
}

} // namespace

const char* DecodeGif(PictureInput* input, int side, DecodedSquare* square) {
    Decoder d;
    int error = 0;
    d.gif = DGifOpen(input, Read, &error);
    if (!d.gif) return Damaged(error);
    const int canvasWidth = d.gif->SWidth, canvasHeight = d.gif->SHeight;
    if (const char* reason = PixelLimitReason(uint64_t(canvasWidth), uint64_t(canvasHeight)))
        return reason;
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(d.gif, &record) == GIF_ERROR) return Damaged(d.gif->Error);
        if (record == TERMINATE_RECORD_TYPE) return "damaged (a GIF without a picture)";
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(d.gif, &code, &block) == GIF_ERROR) return Damaged(d.gif->Error);
            if (code == GraphicsControl && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            while (block)
                if (DGifGetExtensionNext(d.gif, &block) == GIF_ERROR) return Damaged(d.gif->Error);
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(d.gif) == GIF_ERROR) return Damaged(d.gif->Error);
    const GifImageDesc& frame = d.gif->Image;
    if (const char* reason = PixelLimitReason(uint64_t(frame.Width), uint64_t(frame.Height)))
        return reason;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : d.gif->SColorMap;
    if (!colours) return "damaged (a GIF without colours)";

    SquareCrop crop = CentreSquare(canvasWidth, canvasHeight);
    if (!StartSquare(square, crop.side, 3, side, !frame.Interlace))
        return "out of memory while decoding it";
    d.line = static_cast<GifPixelType*>(malloc(size_t(frame.Width)));
    d.rgb = static_cast<unsigned char*>(malloc(size_t(crop.side) * 3));
    if (!d.line || !d.rgb) return "out of memory while decoding it";
    const int lastRow = crop.y + crop.side;
    for (int row = 0; row < frame.Height; ++row) {
        int y = frame.Top + FrameRow(row, frame.Height, frame.Interlace);
        // Stored in order, the rows below the square are never decompressed.
        if (!frame.Interlace && y >= lastRow) break;
        if (DecodeStopped()) return DecodeStoppedReason;
        if (DGifGetLine(d.gif, d.line, frame.Width) == GIF_ERROR) return Damaged(d.gif->Error);
        if (y < crop.y || y >= lastRow) continue;
        std::memset(d.rgb, 0, size_t(crop.side) * 3);
        unsigned char* to = d.rgb;
        for (int x = frame.Left > crop.x ? frame.Left : crop.x;
             x < frame.Left + frame.Width && x < crop.x + crop.side; ++x) {
            int index = d.line[x - frame.Left];
            if (index == transparent || index >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[index];
            unsigned char* p = to + size_t(x - crop.x) * 3;
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
        }
        PutSquareRow(square, y - crop.y, d.rgb);
    }
    return nullptr;
}
