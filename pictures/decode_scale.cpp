// The area-averaging scaler the decoders feed row by row: a large picture's
// centre square is never held whole, only the texture's sums (a float for
// each channel of each texel: 16 MB at 1024 RGBA, where an 8000 x 8000
// square holds 192 MB), and only two rows of them when the rows come top to
// bottom. Rows may come in any order (a BMP stored bottom up, an interlaced
// GIF), each once. Colours are averaged in linear light, as
// stb_image_resize does for the pictures it enlarges, and alpha-weighted.
#include "pictures/pictures.h"

#include <algorithm> // fill
#include <cmath>     // pow
#include <cstdlib>   // malloc, free
#include <cstring>   // memcpy
#include <memory>    // unique_ptr
#include <new>       // nothrow
#include <vector>

namespace {

// sRGB bytes to linear light, and back through a table fine enough that
// every byte comes back as itself.
constexpr int LinearSteps = 4096;

struct Tables {
    float linear[256];
    unsigned char encoded[LinearSteps + 1];
    Tables() {
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            linear[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (int i = 0; i <= LinearSteps; ++i) {
            double l = double(i) / LinearSteps;
            double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            encoded[i] = (unsigned char)(c * 255 + 0.5);
        }
    }
};
const Tables& Table() {
    static const Tables tables; // made once, thread-safe since C++11
    return tables;
}

unsigned char Encode(float linear) {
    if (linear <= 0) return 0;
    if (linear >= 1) return 255;
    return Table().encoded[int(linear * LinearSteps + 0.5f)];
}

} // namespace

struct SquareScaler {
    int from, to, channels;
    // Source pixel i lies in cell `cell[i]` for the share `share[i]` of its
    // width and in the next cell for the rest (a cell is from/to pixels wide).
    std::vector<int> cell;
    std::vector<float> share;
    std::vector<float> line; // one source row reduced across: to x channels
    // Weighted (premultiplied) linear colour and alpha, `channels` floats a
    // texel. Rows in order (top to bottom) need only the two texture rows a
    // source row touches, from `base` on, each finished row encoded into
    // `out`; rows in any order, the whole texture's sums.
    bool ordered;
    int base = 0;
    float* sums = nullptr;        // 2 rows, or to rows
    unsigned char* out = nullptr; // ordered: to x to RGBA
    bool ownOut = false;
    ~SquareScaler() {
        free(sums);
        if (ownOut) free(out);
    }
};

namespace {

void EncodeRow(const float* sum, int to, int channels, float area, unsigned char* rgba) {
    const float perArea = 1.0f / area;
    for (int i = 0; i < to; ++i, sum += channels, rgba += 4) {
        if (channels == 3) {
            for (int k = 0; k < 3; ++k)
                rgba[k] = Encode(sum[k] * perArea);
            rgba[3] = 255;
        } else {
            const float alpha = sum[3];
            for (int k = 0; k < 3; ++k)
                rgba[k] = alpha > 0 ? Encode(sum[k] / alpha) : 0;
            float a = alpha / area * 255.0f + 0.5f;
            rgba[3] = (unsigned char)(a >= 255 ? 255 : a);
        }
    }
}

float Area(const SquareScaler* s) {
    return float(s->from) / float(s->to) * float(s->from) / float(s->to);
}

// Moves the ordered window on until it starts at texture row `row`.
void Advance(SquareScaler* s, int row) {
    const size_t width = size_t(s->to) * size_t(s->channels);
    while (s->base < row && s->base < s->to) {
        EncodeRow(s->sums, s->to, s->channels, Area(s),
                  s->out + size_t(s->base) * size_t(s->to) * 4);
        std::memcpy(s->sums, s->sums + width, width * sizeof(float));
        std::fill(s->sums + width, s->sums + 2 * width, 0.0f);
        ++s->base;
    }
}

// One source row reduced across the texture's columns.
template <int Channels>
void ReduceRow(const SquareScaler* s, const unsigned char* row, float* line) {
    const float* linear = Table().linear;
    const int to = s->to;
    for (int x = 0; x < s->from; ++x, row += Channels) {
        const int c = s->cell[size_t(x)];
        const float first = s->share[size_t(x)], rest = 1.0f - first;
        const float alpha = Channels == 4 ? row[3] / 255.0f : 1.0f;
        float v[Channels];
        for (int k = 0; k < 3; ++k)
            v[k] = linear[row[k]] * alpha;
        if (Channels == 4) v[Channels - 1] = alpha;
        float* at = line + size_t(c) * Channels;
        for (int k = 0; k < Channels; ++k)
            at[k] += v[k] * first;
        if (rest > 0 && c + 1 < to)
            for (int k = 0; k < Channels; ++k)
                at[Channels + k] += v[k] * rest;
    }
}

} // namespace

SquareScaler* NewSquareScaler(int from, int to, int channels, bool ordered, unsigned char* into) {
    if (from < to || to <= 0 || (channels != 3 && channels != 4)) return nullptr;
    std::unique_ptr<SquareScaler> s(new (std::nothrow) SquareScaler);
    if (!s) return nullptr;
    s->from = from, s->to = to, s->channels = channels, s->ordered = ordered;
    try {
        s->cell.resize(size_t(from));
        s->share.resize(size_t(from));
        s->line.resize(size_t(to) * size_t(channels));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const size_t rows = ordered ? 2 : size_t(to);
    s->sums = static_cast<float*>(calloc(rows * size_t(to) * size_t(channels), sizeof(float)));
    if (ordered && into) {
        s->out = into;
    } else if (ordered) {
        s->out = static_cast<unsigned char*>(calloc(size_t(to) * size_t(to), 4));
        s->ownOut = true;
    }
    if (!s->sums || (ordered && !s->out)) return nullptr;
    Table();
    for (int i = 0; i < from; ++i) {
        // Cell boundaries at k * from / to, in exact integer steps.
        int c = int(int64_t(i) * to / from);
        int64_t end = (int64_t(c) + 1) * from; // the cell's end, in source pixels x to
        int64_t pixelEnd = (int64_t(i) + 1) * to;
        s->cell[size_t(i)] = c;
        s->share[size_t(i)] = pixelEnd <= end ? 1.0f : float(to - (pixelEnd - end)) / float(to);
    }
    return s.release();
}

void ScaleSquareRow(SquareScaler* s, int y, const unsigned char* row) {
    const int to = s->to;
    std::fill(s->line.begin(), s->line.end(), 0.0f);
    float* line = s->line.data();
    if (s->channels == 3)
        ReduceRow<3>(s, row, line);
    else
        ReduceRow<4>(s, row, line);
    int c = s->cell[size_t(y)];
    const float first = s->share[size_t(y)], rest = 1.0f - first;
    const size_t width = size_t(to) * size_t(s->channels);
    float* sum;
    if (s->ordered) {
        if (c < s->base) return; // not in order after all: a row given twice
        Advance(s, c);
        sum = s->sums;
    } else {
        sum = s->sums + size_t(c) * width;
    }
    for (size_t i = 0; i < width; ++i)
        sum[i] += line[i] * first;
    if (rest > 0 && c + 1 < to)
        for (size_t i = 0; i < width; ++i)
            sum[width + i] += line[i] * rest;
}

void FinishSquareScaler(SquareScaler* s, unsigned char opaque, unsigned char* rgba) {
    const size_t texels = size_t(s->to) * size_t(s->to);
    if (s->ordered) {
        Advance(s, s->to);
        if (rgba != s->out) std::memcpy(rgba, s->out, texels * 4);
    } else {
        for (int y = 0; y < s->to; ++y)
            EncodeRow(s->sums + size_t(y) * size_t(s->to) * size_t(s->channels), s->to, s->channels,
                      Area(s), rgba + size_t(y) * size_t(s->to) * 4);
    }
    if (s->channels == 3)
        for (size_t i = 0; i < texels; ++i)
            rgba[i * 4 + 3] = opaque;
}

void FreeSquareScaler(SquareScaler* scaler) {
    delete scaler;
}

bool StartSquare(DecodedSquare* square, int side, int channels, int texture, bool ordered) {
    square->rowsHanded = true;
    square->side = side;
    square->channels = channels;
    if (square->profile)
        square->transform = OpenSrgbTransform(square->profile, square->profileBytes, channels);
    if (square->transform) {
        square->row = static_cast<unsigned char*>(malloc(size_t(side) * size_t(channels)));
        if (!square->row) return false;
    }
    if (side > texture) {
        square->scaler = NewSquareScaler(side, texture, channels, ordered,
                                         square->orientation == 1 ? square->texture : nullptr);
        return square->scaler != nullptr;
    }
    return AllocateSquare(square, side, channels);
}

void PutSquareRow(DecodedSquare* square, int y, const unsigned char* row) {
    const size_t bytes = size_t(square->side) * size_t(square->channels);
    if (square->transform) {
        std::memcpy(square->row, row, bytes);
        TransformToSrgb(square->transform, square->row, size_t(square->side));
        row = square->row;
    }
    if (square->scaler)
        ScaleSquareRow(square->scaler, y, row);
    else
        std::memcpy(square->pixels + size_t(y) * bytes, row, bytes);
}

void ReleaseSquare(DecodedSquare* square) {
    free(square->pixels);
    free(square->profile);
    free(square->row);
    FreeSquareScaler(square->scaler);
    CloseSrgbTransform(square->transform);
    square->pixels = square->profile = square->row = nullptr;
    square->scaler = nullptr;
    square->transform = nullptr;
}
