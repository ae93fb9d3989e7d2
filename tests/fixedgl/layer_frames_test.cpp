// The GL layer against real fixed-function GL: both renderers draw every frame
// state with the program's own code, and the pictures must agree.
//
// Tolerance, in two parts, because the stars differ by design:
// - Without the stars, a pixel differs when a channel differs by more than
//   16 of 255, and at most 0.1 % of the pixels may differ. The two pipelines
//   interpolate and round a little differently (at most 21 levels measured, on
//   a handful of pixels at the sheet's and the glyphs' edges).
// - The stars are compared by their light: Mesa's software renderer ignores
//   GL_POINT_SMOOTH and draws square points (placed a row lower than the
//   rules say), while the layer draws the round, antialiased points that
//   point smoothing asks for, as graphics hardware and the browser do. So a
//   star is compared by where its light falls, not pixel by pixel: the light
//   the stars add (the frame less its starless twin) summed over blocks of
//   32 x 32 pixels may be elsewhere for at most 20 % of the whole (measured:
//   6 to 10 %; a missing, doubled or misplaced field of stars moves 50 % and
//   more). With the polygon mode on points the sheet is compared the same way.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixtures.h"
#include "frame_states.h"

namespace {

const int ChannelTolerance = 16;
const double DifferingShareLimit = 0.001;
const int StarBlock = 32;
const double LightTolerance = 0.2;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPpm(const std::string& path, Picture* picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture->width >> picture->height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255) return false;
    picture->rgb.resize(size_t(picture->width) * size_t(picture->height) * 3);
    in.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size()));
    return bool(in);
}

double DifferingShare(const Picture& a, const Picture& b) {
    size_t pixels = size_t(a.width) * size_t(a.height), differing = 0;
    for (size_t i = 0; i < pixels; i++) {
        int d = 0;
        for (size_t c = 0; c < 3; c++)
            d = std::max(d, std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])));
        differing += d > ChannelTolerance;
    }
    return double(differing) / double(pixels);
}

// The light of a picture, or the light it adds to another, per block.
std::vector<double> BlockLight(const Picture& withStars, const Picture* without) {
    int columns = (withStars.width + StarBlock - 1) / StarBlock;
    int rows = (withStars.height + StarBlock - 1) / StarBlock;
    std::vector<double> blocks(size_t(columns) * size_t(rows));
    for (int y = 0; y < withStars.height; y++)
        for (int x = 0; x < withStars.width; x++)
            for (size_t c = 0; c < 3; c++) {
                size_t i = (size_t(y) * size_t(withStars.width) + size_t(x)) * 3 + c;
                int added = int(withStars.rgb[i]) - (without ? int(without->rgb[i]) : 0);
                blocks[size_t(y / StarBlock) * size_t(columns) + size_t(x / StarBlock)] +=
                    std::max(added, 0);
            }
    return blocks;
}

// Light in the wrong place as a share of all the light: half the sum of the
// blocks' differences over the mean total.
double LightMismatch(const std::vector<double>& a, const std::vector<double>& b) {
    double difference = 0, total = 0;
    for (size_t i = 0; i < a.size(); i++) {
        difference += std::abs(a[i] - b[i]);
        total += a[i] + b[i];
    }
    return total == 0 ? 0 : difference / total;
}

// Both renderers draw every state once (a process each), into `out`.
bool RenderAll(const std::string& out, const std::string& empty, const char* variant) {
    std::string folder = out + "/" + variant;
    std::string binary = std::string(FRAME_RENDER_FOLDER) + "/frame_render_" + variant;
    std::string command = "mkdir -p '" + folder + "' && '" + binary + "' '" + folder + "' '" +
                          ONDREL_ASSETS + "' '" + empty + "'";
    return std::system(command.c_str()) == 0;
}

void CompareState(const std::string& out, const FrameState& state) {
    Picture pictures[2][2]; // [fixed, layer][with stars, without]
    for (int layer = 0; layer < 2; layer++)
        for (int starless = 0; starless < 2; starless++) {
            std::string path = out + (layer ? "/layer/" : "/fixed/") + state.name +
                               (starless ? "-starless" : "") + ".ppm";
            ASSERT_TRUE(ReadPpm(path, &pictures[layer][starless])) << path;
        }

    double mismatch = LightMismatch(BlockLight(pictures[0][0], &pictures[0][1]),
                                    BlockLight(pictures[1][0], &pictures[1][1]));
    printf("%s: %.1f %% of the stars' light is elsewhere\n", state.name, mismatch * 100);
    EXPECT_LE(mismatch, LightTolerance) << state.name << ": the stars";
    if (state.sheetAsPoints) {
        // The sheet's corners are points too: compared by their light as well.
        double sheet =
            LightMismatch(BlockLight(pictures[0][1], nullptr), BlockLight(pictures[1][1], nullptr));
        printf("%s: %.1f %% of the light is elsewhere without the stars\n", state.name,
               sheet * 100);
        EXPECT_LE(sheet, LightTolerance) << state.name << " without the stars";
    } else {
        double share = DifferingShare(pictures[0][1], pictures[1][1]);
        printf("%s: %.4f %% of the pixels differ without the stars\n", state.name, share * 100);
        EXPECT_LE(share, DifferingShareLimit) << state.name << " without the stars";
    }
}

// One test for the table: the renderers start once per build, not once per state.
TEST(LayerFrames, MatchFixedFunctionGLInEveryState) {
    TempDir out, empty;
    ASSERT_TRUE(RenderAll(out.path(), empty.path(), "fixed"));
    ASSERT_TRUE(RenderAll(out.path(), empty.path(), "layer"));
    for (const FrameState& state : FrameStates) {
        SCOPED_TRACE(state.name);
        CompareState(out.path(), state);
    }
}

} // namespace
