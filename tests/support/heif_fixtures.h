// HEIC and AVIF files written at test time by libheif's own encoders (x265
// and libaom), as a phone writes them: turned ('irot'/'imir'), with alpha,
// 10-bit, with an ICC profile; and a grid of tiles put together from one
// encoded tile, as phones store a full photo.
#pragma once

#include <string>
#include <vector>

namespace heif_fixtures {

using Bytes = std::vector<unsigned char>;

struct Picture {
    int width = 0, height = 0;
    Bytes rgba;          // width x height x 4, row 0 the top
    bool alpha = false;  // the alpha plane written
    int bits = 8;        // 8, or 10 (each value scaled up)
    int orientation = 1; // EXIF's 1 to 8, written as irot/imir
    Bytes profile;       // ICC, as a 'prof' colour box; none when empty
    bool lossless = false;
};

// The file, or an empty one with the encoder's message in *error.
Bytes Encode(const Picture& picture, bool avif, std::string* error);

// A grid item of rows x columns tiles, each the single picture of `tileFile`
// (a file Encode wrote, without profile or turn), whose output is
// width x height; the grid is the primary item. Empty when the file cannot
// be taken apart.
Bytes Grid(const Bytes& tileFile, int rows, int columns, int width, int height);

// Sets every 'ispe' box's size (the picture's as its header claims it).
void ClaimSize(Bytes* file, unsigned width, unsigned height);

} // namespace heif_fixtures
