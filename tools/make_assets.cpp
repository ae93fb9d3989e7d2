// Writes the program's three pictures as standard 24-bit BMP files: the glyph
// sheet rendered with FreeType from DejaVu Sans Mono Bold, and two pictures
// drawn procedurally. Same font file, same FreeType: same bytes, every run.
//
//   make_assets OUTPUT_FOLDER [FONT_FILE]
#include <algorithm> // Required for: std::min()
#include <cmath>     // Required for: sin(), cos(), exp(), atan2(), sqrt(), pow(), floor()
#include <cstdint>   // Required for: uint8_t, uint32_t
#include <cstdio>    // Required for: fopen(), fwrite(), fprintf()
#include <cstring>   // Required for: memset()
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int Side = 128;
constexpr int HeaderBytes = 54;
constexpr int PixelBytes = Side * Side * 3;
constexpr const char* DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct Rgb {
    uint8_t r, g, b;
};

// Rows in the order the file stores them: for a picture, the bottom row first.
Rgb Stored[Side][Side];

void Put(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

bool WriteStoredRows(const std::string& path) {
    uint8_t header[HeaderBytes] = {'B', 'M'};
    Put(header + 2, HeaderBytes + PixelBytes, 4); // file size
    Put(header + 10, HeaderBytes, 4);             // pixel data offset
    Put(header + 14, 40, 4);                      // info header size
    Put(header + 18, Side, 4);                    // width
    Put(header + 22, Side, 4);                    // height: positive, bottom-up
    Put(header + 26, 1, 2);                       // planes
    Put(header + 28, 24, 2);                      // bits per pixel
    Put(header + 34, PixelBytes, 4);              // image size; compression 0
    Put(header + 38, 2835, 4);                    // 72 dpi
    Put(header + 42, 2835, 4);
    static uint8_t pixels[PixelBytes];
    uint8_t* out = pixels;
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            const Rgb& p = Stored[row][column];
            *out++ = p.b;
            *out++ = p.g;
            *out++ = p.r;
        }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(header, 1, HeaderBytes, file) == HeaderBytes &&
              fwrite(pixels, 1, PixelBytes, file) == size_t(PixelBytes);
    return fclose(file) == 0 && ok;
}

// A picture given top row first, as a viewer shows it.
void StorePicture(const Rgb (&picture)[Side][Side]) {
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column)
            Stored[Side - 1 - row][column] = picture[row][column];
}

uint8_t ToByte(double v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255 + 0.5);
}

// ---------------------------------------------------------------------------
// The glyph sheet: 16 x 8 cells of 8 x 16 texels, cell g holding code 32 + g,
// each cell's first stored row the top of its glyph. The overlay samples each
// cell about 1.3 texels to the right and down, so the first two columns and
// the first two stored rows of every cell stay black: that leaves 6 x 14.

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int InkLeft = 2;    // first usable column of a cell
constexpr int InkTop = 2;     // first usable stored row of a cell
constexpr int InkWidth = 6;   // usable columns
constexpr int InkHeight = 14; // usable rows
// The font is stretched to the tall cell: 11 pixels per em across, 13 down,
// with the baseline under usable row 11, leaving 3 rows for descenders.
constexpr int PixelsPerEmX = 11;
constexpr int PixelsPerEmY = 13;
constexpr int BaselineRow = InkTop + 11;

// FreeType's autohinter snaps stems to whole texels; antialiased coverage,
// lifted by this power, keeps those stems solid and the edges soft,
// so glyphs stay bold at 18 pixels and smooth when linear filtering magnifies
// them to 80; the hard edges of a 1-bit rendering turn to stairs there.
constexpr double CoverageGamma = 0.6;

// Coverage of the glyph in its cell, 0 to 255, usable area only.
uint8_t Coverage[InkHeight][InkWidth];

bool RenderGlyph(FT_Face face, int code, int ppemX) {
    if (FT_Set_Pixel_Sizes(face, FT_UInt(ppemX), PixelsPerEmY)) return false;
    if (FT_Load_Char(face, FT_ULong(code),
                     FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL))
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    memset(Coverage, 0, sizeof Coverage);
    int width = int(bitmap.width), height = int(bitmap.rows);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || width > InkWidth || height > InkHeight)
        return false;
    // Pen at the cell's first usable column; a glyph that would stick out is
    // pushed back inside rather than cut.
    int left = face->glyph->bitmap_left;
    int top = BaselineRow - InkTop - face->glyph->bitmap_top;
    if (left + width > InkWidth) left = InkWidth - width;
    if (left < 0) left = 0;
    if (top + height > InkHeight) top = InkHeight - height;
    if (top < 0) top = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < width; ++x)
            Coverage[top + y][left + x] = ToByte(pow(line[x] / 255.0, CoverageGamma));
    }
    return true;
}

bool MakeFontSheet(const char* fontFile) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face;
    if (FT_New_Face(library, fontFile, 0, &face)) {
        FT_Done_FreeType(library);
        return false;
    }
    memset(Stored, 0, sizeof Stored);
    bool ok = true;
    for (int code = 33; code <= 126 && ok; ++code) {
        // A glyph too wide for the cell is rendered a little narrower.
        int ppemX = PixelsPerEmX;
        while (!RenderGlyph(face, code, ppemX) && ppemX > 6)
            --ppemX;
        ok = RenderGlyph(face, code, ppemX);
        int g = code - 32;
        int row0 = (g / 16) * CellHeight + InkTop, column0 = (g % 16) * CellWidth + InkLeft;
        for (int y = 0; y < InkHeight; ++y)
            for (int x = 0; x < InkWidth; ++x) {
                uint8_t v = Coverage[y][x];
                Stored[row0 + y][column0 + x] = {v, v, v};
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

// ---------------------------------------------------------------------------
// The pictures.

// Hue 0..1 around the colour wheel at full saturation, value v.
void Hue(double h, double v, double* r, double* g, double* b) {
    h = (h - floor(h)) * 6;
    int i = int(h);
    double f = h - i;
    double q = v * (1 - f), t = v * f;
    switch (i % 6) {
    case 0:
        *r = v, *g = t, *b = 0;
        break;
    case 1:
        *r = q, *g = v, *b = 0;
        break;
    case 2:
        *r = 0, *g = v, *b = t;
        break;
    case 3:
        *r = 0, *g = q, *b = v;
        break;
    case 4:
        *r = t, *g = 0, *b = v;
        break;
    default:
        *r = v, *g = 0, *b = q;
        break;
    }
}

Rgb Picture[Side][Side];

// morvash128: a glowing eight-petalled flower with a ring, on pure black; the
// black between the petals and around them becomes the sheet's holes.
void MakeMorvash() {
    constexpr int Samples = 4; // per axis, for smooth edges
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    double x = (column + (sx + 0.5) / Samples) / Side * 2 - 1;
                    double y = 1 - (row + (sy + 0.5) / Samples) / Side * 2;
                    double radius = sqrt(x * x + y * y), angle = atan2(y, x);
                    double r = 0, g = 0, b = 0;
                    double petal = 0.30 + 0.58 * pow(fabs(cos(4 * angle)), 0.8);
                    double inner = 0.16 + 0.22 * pow(fabs(cos(4 * angle + M_PI / 2)), 1.5);
                    if (radius < petal && radius > 0.10) {
                        // Petals run from gold at the heart to magenta at the tips.
                        double k = radius / petal;
                        Hue(0.12 - 0.25 * k, 1.0, &r, &g, &b);
                        double vein = 0.75 + 0.25 * cos(angle * 32);
                        r = r * vein + 0.25 * (1 - k), g = g * vein + 0.2 * (1 - k),
                        b = b * vein + 0.1 * (1 - k);
                    }
                    if (radius < inner) {
                        Hue(0.55 + 0.4 * radius, 1.0, &r, &g, &b);
                        r = 0.3 + 0.7 * r, g = 0.3 + 0.7 * g, b = 0.3 + 0.7 * b;
                    }
                    if (radius < 0.08) r = 1, g = 0.95, b = 0.6;
                    if (radius > 0.90 && radius < 0.96) Hue(angle / (2 * M_PI), 1.0, &r, &g, &b);
                    sum[0] += r, sum[1] += g, sum[2] += b;
                }
            double n = Samples * Samples;
            Rgb p = {ToByte(sum[0] / n), ToByte(sum[1] / n), ToByte(sum[2] / n)};
            // Edge texels too dim to pass the loader's threshold are made black outright.
            if (p.r < 10 && p.g < 10 && p.b < 10) p = {0, 0, 0};
            Picture[row][column] = p;
        }
    StorePicture(Picture);
}

// Deterministic value noise for the landscape.
double Lattice(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, int seed) {
    int ix = int(floor(x)), iy = int(floor(y));
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    double top = Lattice(ix, iy, seed) * (1 - fx) + Lattice(ix + 1, iy, seed) * fx;
    double bottom = Lattice(ix, iy + 1, seed) * (1 - fx) + Lattice(ix + 1, iy + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

double Ridge(double x, int seed) {
    return Noise(x * 3, 0.5, seed) * 0.6 + Noise(x * 7, 1.5, seed) * 0.3 +
           Noise(x * 17, 2.5, seed) * 0.1;
}

// tiskcolor128: a sunset over hills and a lake, every texel in colour.
// x and y run from 0 to 1 across and down the picture.
void SunsetAt(double x, double y, double* red, double* green, double* blue) {
    double horizon = 0.62;
    double sunX = 0.62, sunY = 0.50, sunR = 0.09;
    double r, g, b;
    double sky = y / horizon; // 0 at the top, 1 at the horizon
    // Sky: deep violet above, through rose to gold at the horizon.
    r = 0.25 + 0.75 * pow(sky, 1.2);
    g = 0.12 + 0.55 * pow(sky, 2.2);
    b = 0.45 + 0.15 * sky - 0.35 * pow(sky, 3);
    double dx = x - sunX, dy = y - sunY, d = sqrt(dx * dx + dy * dy);
    double glow = exp(-d * 9) * 0.6;
    r += glow, g += glow * 0.7, b += glow * 0.3;
    if (d < sunR) r = 1.0, g = 0.93, b = 0.62;
    // Wisps of cloud.
    double cloud = Noise(x * 6, y * 28, 7) * Noise(x * 13, y * 40, 8);
    if (y < 0.45 && cloud > 0.35) {
        double c = std::min(1.0, (cloud - 0.35) * 4);
        r = r * (1 - c) + 1.0 * c, g = g * (1 - c) + 0.6 * c, b = b * (1 - c) + 0.55 * c;
    }
    // Two ranges of hills, the far one hazy.
    double far = horizon - 0.10 - 0.14 * Ridge(x, 3);
    double near = horizon - 0.02 - 0.20 * Ridge(x + 0.3, 5);
    if (y > far && y < horizon) r = 0.55, g = 0.30, b = 0.50;
    if (y > near && y < horizon + 0.001) {
        double shade = 0.8 + 0.2 * Noise(x * 30, y * 30, 9);
        r = 0.30 * shade, g = 0.16 * shade, b = 0.38 * shade;
    }
    if (y >= horizon) {
        // The lake mirrors the sky, darker and rippled.
        double depth = (y - horizon) / (1 - horizon);
        double ripple = sin(y * 220 + 6 * Noise(x * 10, y * 20, 11)) * 0.5 + 0.5;
        double mirror = (horizon - (y - horizon) * 0.9) / horizon;
        r = 0.20 + 0.55 * pow(mirror, 1.2) * (1 - 0.5 * depth);
        g = 0.14 + 0.35 * pow(mirror, 2.2) * (1 - 0.5 * depth);
        b = 0.40 + 0.10 * mirror;
        double path = exp(-fabs(x - sunX) * (14 + 30 * depth)) * (0.5 + 0.5 * ripple);
        r += path * 0.8, g += path * 0.6, b += path * 0.25;
        r *= 0.85 + 0.15 * ripple, g *= 0.85 + 0.15 * ripple;
    }
    *red = r, *green = g, *blue = b;
}

void MakeTiskcolor() {
    constexpr int Samples = 3; // per axis, for smooth hill lines
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    double r, g, b;
                    SunsetAt((column + (sx + 0.5) / Samples) / Side,
                             (row + (sy + 0.5) / Samples) / Side, &r, &g, &b);
                    sum[0] += std::min(1.0, r), sum[1] += std::min(1.0, g);
                    sum[2] += std::min(1.0, b);
                }
            double n = Samples * Samples;
            Picture[row][column] = {ToByte(sum[0] / n), ToByte(sum[1] / n), ToByte(sum[2] / n)};
        }
    StorePicture(Picture);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER [FONT_FILE]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    const char* fontFile = argc > 2 ? argv[2] : DefaultFont;
    if (!MakeFontSheet(fontFile)) {
        fprintf(stderr, "cannot render the glyph sheet from %s\n", fontFile);
        return 1;
    }
    bool ok = WriteStoredRows(folder + "/font.bmp");
    MakeMorvash();
    ok = ok && WriteStoredRows(folder + "/morvash128.bmp");
    MakeTiskcolor();
    ok = ok && WriteStoredRows(folder + "/tiskcolor128.bmp");
    if (!ok) {
        fprintf(stderr, "cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
