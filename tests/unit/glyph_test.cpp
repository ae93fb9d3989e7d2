// The overlay's pure pieces without GL: glyph cells and texture windows, pen
// advance, the error line, the help page's text and layout, the caption shake,
// and the truncation every window-pixel position goes through.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "animation/animation.h"
#include "overlay/overlay.h"

// A wrong offset, modulo, row order or sampling shift moves the texture window
// onto a neighbouring cell or flips it.
TEST(Glyph, CellsAndTextureWindows) {
    struct Case {
        int code;
        int column, row;
        float s0, s1, t0, t1;
    } cases[] = {
        {82, 2, 3, 0.135f, 0.1975f, 0.49f, 0.615f},     // R: cell 50
        {33, 1, 0, 0.0725f, 0.135f, 0.865f, 0.99f},     // !: first drawn cell
        {47, 15, 0, 0.9475f, 1.01f, 0.865f, 0.99f},     // /: column 15 runs past 1
        {126, 14, 5, 0.885f, 0.9475f, 0.24f, 0.365f},   // ~
        {159, 15, 7, 0.9475f, 1.01f, -0.01f, 0.115f},   // last cell of the sheet
        {160, 0, 8, 0.01f, 0.0725f, -0.135f, -0.01f},   // wraps onto the space cell, still a quad
        {255, 15, 13, 0.9475f, 1.01f, -0.76f, -0.635f}, // wraps onto the cell of code 127
        {10, 10, 14, 0.635f, 0.6975f, -0.885f, -0.76f}, // line feed: the cell of code 138
        {0, 0, 14, 0.01f, 0.0725f, -0.885f, -0.76f},    // wraps onto the cell of code 128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GlyphCell cell{};
        ASSERT_TRUE(GlyphCellOf(static_cast<unsigned char>(c.code), &cell));
        EXPECT_EQ(16 * cell.row + cell.column, (c.code - 32) & 255);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.row, c.row);
        EXPECT_NEAR(cell.s0, c.s0, 1e-6);
        EXPECT_NEAR(cell.s1, c.s1, 1e-6);
        EXPECT_NEAR(cell.t0, c.t0, 1e-6);
        EXPECT_NEAR(cell.t1, c.t1, 1e-6);
    }
}

// The space advances the pen but has no quad; no other byte is skipped.
TEST(Glyph, OnlyTheSpaceHasNoCell) {
    for (int code = 0; code < 256; code++) {
        GlyphCell cell{};
        EXPECT_EQ(GlyphCellOf(static_cast<unsigned char>(code), &cell), code != 32) << code;
    }
}

// The pen moves by the truncated sum, not by the exact advance on average;
// a rounding or floor instead of truncation shows at negative positions.
TEST(Glyph, PenAdvance) {
    struct Case {
        float size;
        int16_t from, to;
        float width;
    } cases[] = {
        {15.0f, 0, 6, 7.5f},           {15.0f, 6, 12, 7.5f},      {18.0f, 30, 38, 9.0f},
        {20.0f, 10, 19, 10.0f},        {30.0f, 20, 33, 15.0f},    {80.0f, 64, 100, 40.0f},
        {15.0f, -10, -3, 7.5f}, // -3.25 toward zero
        {20.0f, -1, 8, 10.0f},         {30.0f, -100, -86, 15.0f}, {80.0f, -50, -14, 40.0f},
        {18.0f, -4, 4, 9.0f},          // 4.1
        {20.0f, 32767, -32760, 10.0f}, // held in 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " from " << c.from);
        EXPECT_EQ(AdvancePen(c.from, GlyphAdvance(c.size)), c.to);
        EXPECT_EQ(GlyphWidth(c.size), c.width);
    }

    // "Reset" at (10, 25), size 20.
    const int16_t pens[] = {10, 19, 28, 37, 46};
    int16_t px = 10;
    for (int16_t expected : pens) {
        EXPECT_EQ(px, expected);
        px = AdvancePen(px, GlyphAdvance(20.0f));
    }

    // A NaN advance leaves the pen where it is; an endless one is clamped to
    // int32's range before the 16-bit wrap.
    EXPECT_EQ(AdvancePen(100, NAN), 100);
    EXPECT_EQ(AdvancePen(100, INFINITY), int16_t(INT32_MAX));
    EXPECT_EQ(AdvancePen(100, -INFINITY), int16_t(INT32_MIN));
}

// GLU has no text for some codes: the line shows the code instead of passing
// a null pointer to the formatter; a long text is cut at 60 characters.
TEST(GLErrorLine, Formatting) {
    char line[TextBufferSize];
    FormatGLError(0x0507, line, sizeof line);
    EXPECT_STREQ(line, "OpenGL Error: unknown error 0x0507");
    FormatGLError(0x1234, line, sizeof line);
    EXPECT_STREQ(line, "OpenGL Error: unknown error 0x1234");

    FormatGLError(GL_INVALID_ENUM, line, sizeof line);
    EXPECT_STREQ(line, "OpenGL Error: invalid enumerant");
    FormatGLError(GL_OUT_OF_MEMORY, line, sizeof line);
    EXPECT_STREQ(line, "OpenGL Error: out of memory");

    std::string longText(200, 'e');
    FormatGLErrorText(longText.c_str(), 0x0500, line, sizeof line);
    EXPECT_EQ(std::string(line), "OpenGL Error: " + std::string(60, 'e'));
    EXPECT_EQ(std::strlen(line), 74u);
}

// The help page's text is the program's own: the leading blanks line the keys
// up, and a lost or added line shifts everything below it.
TEST(HelpPage, LinesAndLeadingBlanks) {
    const int blanks[HelpLineCount] = {0,  0,  11, 4,  3,  0,  10, 2, 2, 2, 0, 11, 11,
                                       11, 11, 11, 11, 11, 11, 11, 6, 8, 3, 3, 3,  3};
    for (int i = 0; i < HelpLineCount; i++) {
        std::string line = HelpLines[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(int(line.find_first_not_of(' ')), blanks[i]);
        EXPECT_LT(line.size(), 80u); // fits the remembered-text buffer, were it remembered
    }
    EXPECT_STREQ(HelpTitle, "Ondrel");
    EXPECT_STREQ(HelpLines[0], "Special Controls for this simulation:");
    EXPECT_STREQ(HelpLines[2], "           []  Adjust Object Size");
    EXPECT_STREQ(HelpLines[5], "Standard Controls in most simulations where applicable:");
    EXPECT_STREQ(HelpLines[8], "  shift   {}  Adjust World Closeness (Camera Z)");
    EXPECT_STREQ(HelpLines[10], "unshifted <>  Adjust Screen Magnification");
    EXPECT_STREQ(HelpLines[20], "      <SPACE> Toggle Hyperspace (non-blanking)");
    EXPECT_STREQ(HelpLines[21], "        <ESC> to QUIT.");
    EXPECT_EQ(std::string(HelpLines[22]), "   " + std::string(56, '-') + " ");
    EXPECT_STREQ(HelpLines[25], "   <?> to return");
}

// The two about lines: short and plain.
TEST(HelpPage, AboutLines) {
    for (int i : {23, 24}) {
        std::string line = HelpLines[i];
        EXPECT_LT(line.size(), 60u) << line;
        EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "line " << i + 1;
    }
}

// Truncation after each step, the 0.3-step gap before the second group only.
TEST(HelpPage, Layout) {
    struct Case {
        uint32_t height;
        int16_t title, line1, line2, line5, line6, line7, line26;
    } cases[] = {
        {480, 43, 66, 83, 134, 156, 173, 496},
        {768, 69, 92, 109, 160, 182, 199, 522},
        {600, 54, 77, 94, 145, 167, 184, 507},
        {0, 0, 23, 40, 91, 113, 130, 453},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        HelpPageLayout layout = LayOutHelpPage(c.height);
        EXPECT_EQ(layout.titleY, c.title);
        EXPECT_EQ(layout.lineY[0], c.line1);
        EXPECT_EQ(layout.lineY[1], c.line2);
        EXPECT_EQ(layout.lineY[4], c.line5);
        EXPECT_EQ(layout.lineY[5], c.line6);
        EXPECT_EQ(layout.lineY[6], c.line7);
        EXPECT_EQ(layout.lineY[25], c.line26);
        for (int i = 6; i < HelpLineCount; i++)
            EXPECT_EQ(layout.lineY[i] - layout.lineY[i - 1], 17) << "line " << i + 1;
    }
}

// At the screen's scale the title stays at its share of the height and every
// step below it grows: scale 1 is the layout above, unchanged.
TEST(HelpPage, LayoutAtTheScreensScale) {
    struct Case {
        uint32_t height, scale;
        int16_t title, line1, line5, line6, line26;
    } cases[] = {
        {480, 1, 43, 66, 134, 156, 496},     {2160, 1, 194, 217, 285, 307, 647},
        {2160, 2, 194, 241, 377, 421, 1101}, // 34 a line; gaps of 47.6 and 10.2, truncated
        {2160, 3, 194, 265, 469, 535, 1555}, // 51 a line; gaps of 71.4 and 15.3
        {1024, 2, 92, 139, 275, 319, 999},   // the 1024 x 1024 window at scale 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " at scale " + std::to_string(c.scale));
        HelpPageLayout layout = LayOutHelpPage(c.height, c.scale);
        EXPECT_EQ(layout.titleY, c.title);
        EXPECT_EQ(layout.lineY[0], c.line1);
        EXPECT_EQ(layout.lineY[4], c.line5);
        EXPECT_EQ(layout.lineY[5], c.line6);
        EXPECT_EQ(layout.lineY[25], c.line26);
        for (int i = 6; i < HelpLineCount; i++)
            EXPECT_EQ(layout.lineY[i] - layout.lineY[i - 1], 17 * int(c.scale)) << "line " << i + 1;
    }
}

namespace {

// Slot phases whose sine at frequency 50 is s.
double PhaseForSine(double s) {
    return std::asin(s) / 50.0;
}

} // namespace

// Without jumps the caption sits at x, y plus the oscillator term, which lies
// in [-half, +half]; the sums truncate toward zero.
TEST(Caption, ShakeFollowsSlots17And18) {
    struct Case {
        double sineX, sineY;
        int16_t x, y;
        float size;
        int16_t jx, jy;
    } cases[] = {
        {0.0, 0.0, 64, 384, 80.0f, 64, 384},
        {1.0, -1.0, 64, 384, 80.0f, 104, 344},
        {-1.0, 1.0, 64, 384, 80.0f, 24, 424},
        {0.51, -0.51, 64, 384, 80.0f, 84, 363}, // 20.4 each way
        {0.5, 0.0, 0, -100, 5.0f, 1, -100},     // 1.25 and -100
        {-0.5, 0.5, 0, -100, 5.0f, -1, -98},    // -1.25 and -98.75
    };
    OscillatorBank saved = Oscillators;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sineX << ", " << c.sineY);
        Oscillators.phase[17] = PhaseForSine(c.sineX);
        Oscillators.phase[18] = PhaseForSine(c.sineY);
        // Find a seed with no jump on either axis: both products at least 0.01.
        uint32_t seed = 0;
        for (;; seed++) {
            SeedRandom(seed);
            double a = Frand(1.0), b = Frand(1.0), d = Frand(1.0), e = Frand(1.0);
            if (a * b >= 0.01 && d * e >= 0.01) break;
        }
        SeedRandom(seed);
        int16_t jx, jy;
        ShakeCaption(c.x, c.y, c.size, &jx, &jy);
        EXPECT_EQ(jx, c.jx);
        EXPECT_EQ(jy, c.jy);
    }
    Oscillators = saved;
}

// A main speed driven to infinity makes both oscillators NaN: the caption
// stays at its unshaken position instead of converting NaN to an integer.
TEST(Caption, RunawayOscillatorsLeaveItUnshaken) {
    OscillatorBank saved = Oscillators;
    for (double phase : {double(INFINITY), double(NAN)}) {
        Oscillators.phase[17] = Oscillators.phase[18] = phase;
        for (uint32_t seed = 0; seed < 200; seed++) { // jumps included
            SeedRandom(seed);
            int16_t jx, jy;
            ShakeCaption(64, 384, 80.0f, &jx, &jy);
            EXPECT_LE(std::abs(jx - 64), 40) << seed;
            EXPECT_LE(std::abs(jy - 384), 40) << seed;
            SeedRandom(seed);
            double a = Frand(1.0), b = Frand(1.0);
            if (a * b >= 0.01) {
                EXPECT_EQ(jx, 64) << seed;
            }
        }
    }
    Oscillators = saved;
}

// The draws come in the order: pair for x, x jump if any, pair for y, y jump
// if any. A model of that order replays the raw draws of each seed; the next
// draw after the call tells how many it took.
TEST(Caption, JumpsAndDrawOrder) {
    OscillatorBank saved = Oscillators;
    Oscillators.phase[17] = Oscillators.phase[18] = 0.0; // no shake
    const int16_t x = 64, y = 384;
    const float size = 80.0f, half = 40.0f;
    int seen[2][2] = {};
    int taken[7] = {};
    for (uint32_t seed = 0; seed < 20000; seed++) {
        SeedRandom(seed);
        double draws[7];
        for (double& d : draws)
            d = RandomDraw() / 32768.0;
        int n = 0;
        int16_t ex = x, ey = y;
        bool jumpX = draws[n] * draws[n + 1] < 0.01;
        n += 2;
        if (jumpX) ex = int16_t(int(ex + draws[n++] * size - half));
        bool jumpY = draws[n] * draws[n + 1] < 0.01;
        n += 2;
        if (jumpY) ey = int16_t(int(ey + draws[n++] * size - half));

        SeedRandom(seed);
        int16_t jx, jy;
        ShakeCaption(x, y, size, &jx, &jy);
        ASSERT_EQ(jx, ex) << seed;
        ASSERT_EQ(jy, ey) << seed;
        ASSERT_EQ(RandomDraw() / 32768.0, draws[n]) << seed;
        EXPECT_LE(std::abs(jx - x), 40);
        EXPECT_LE(std::abs(jy - y), 40);
        seen[jumpX][jumpY]++;
        taken[n]++;
    }
    // Every path was taken, at about the expected rate of 5.6 % per axis.
    EXPECT_GT(seen[0][0], 0);
    EXPECT_GT(seen[1][0], 0);
    EXPECT_GT(seen[0][1], 0);
    EXPECT_GT(seen[1][1], 0);
    EXPECT_EQ(taken[4] + taken[5] + taken[6], 20000);
    double xRate = (seen[1][0] + seen[1][1]) / 20000.0;
    EXPECT_NEAR(xRate, 0.056, 0.01);
    Oscillators = saved;
}

// A plain cast of NaN or of a value past the range is undefined: x86 gives
// INT32_MIN, and a sanitizer stops the program. In range, it is the cast.
TEST(TruncateToInt32, DefinedForEveryValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t ifNaN, expected;
    } cases[] = {
        {0.0, 7, 0},
        {-0.0, 7, 0},
        {2.9, 7, 2},
        {-2.9, 7, -2}, // toward zero, not down
        {-0.5, 7, 0},
        {2147483647.0, 7, INT32_MAX},
        {2147483647.9, 7, INT32_MAX},
        {-2147483648.0, 7, INT32_MIN},
        {-2147483648.9, 7, INT32_MIN},
        {2147483648.0, 7, INT32_MAX},
        {-2147483649.0, 7, INT32_MIN},
        {1e300, 7, INT32_MAX},
        {-1e300, 7, INT32_MIN},
        {inf, 7, INT32_MAX},
        {-inf, 7, INT32_MIN},
        {nan, 7, 7},
        {-nan, -3, -3},
        {nan, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt32(c.value, c.ifNaN), c.expected) << c.value;
}
