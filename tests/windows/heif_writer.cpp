// Writes the HEIC and AVIF files the Windows build's decoders are tested with
// (decoders_test.cpp, under Wine), with libheif's own encoders on Linux: the
// Windows build of libheif has its decoders only. Red, green / blue, white
// quadrants stored for each of the eight EXIF orientations, which the encoder
// writes as irot/imir, so each is upright only once its turn is applied; and a
// 10-bit HEIC. Usage: write_heif_fixtures FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "heif_fixtures.h"

namespace {

using heif_fixtures::Bytes;

// The quadrants of a w x h picture as stored with that EXIF orientation: shown
// upright, red and green above, blue and white below.
Bytes StoredQuadrants(int orientation, int w, int h) {
    Bytes rgba(size_t(w) * size_t(h) * 4);
    const bool swap = orientation >= 5;
    const int sw = swap ? h : w, sh = swap ? w : h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where stored (x, y) lands when shown.
            int X = x, Y = y;
            switch (orientation) {
            case 2:
                X = w - 1 - x;
                break;
            case 3:
                X = w - 1 - x, Y = h - 1 - y;
                break;
            case 4:
                Y = h - 1 - y;
                break;
            case 5:
                X = y, Y = x;
                break;
            case 6:
                X = h - 1 - y, Y = x;
                break;
            case 7:
                X = h - 1 - y, Y = w - 1 - x;
                break;
            case 8:
                X = y, Y = w - 1 - x;
                break;
            default:
                break;
            }
            static const unsigned char Colours[4][3] = {
                {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            const unsigned char* c = Colours[(Y * 2 >= sh ? 2 : 0) + (X * 2 >= sw ? 1 : 0)];
            unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return rgba;
}

bool Write(const std::string& folder, const std::string& name, const heif_fixtures::Picture& p,
           bool avif) {
    std::string error;
    Bytes file = heif_fixtures::Encode(p, avif, &error);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (file.empty() || !out.flush()) {
        std::fprintf(stderr, "write_heif_fixtures: %s: %s\n", name.c_str(),
                     file.empty() ? error.c_str() : "cannot be written");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_heif_fixtures FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    bool written = true;
    for (bool avif : {false, true})
        for (int orientation = 1; orientation <= 8; ++orientation) {
            heif_fixtures::Picture p;
            // Wider than high as shown, so a turn not applied shows.
            p.width = orientation >= 5 ? 64 : 96;
            p.height = orientation >= 5 ? 96 : 64;
            p.orientation = orientation;
            p.rgba = StoredQuadrants(orientation, p.width, p.height);
            written =
                Write(folder, std::to_string(orientation) + (avif ? ".avif" : ".heic"), p, avif) &&
                written;
        }
    // Debian's libaom ends the process on 10 bits: HEIC only.
    heif_fixtures::Picture deep;
    deep.width = 64, deep.height = 96, deep.orientation = 6, deep.bits = 10;
    deep.rgba = StoredQuadrants(6, 64, 96);
    written = Write(folder, "10-bit.heic", deep, false) && written;
    return written ? 0 : 1;
}
