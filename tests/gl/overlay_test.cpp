// The text overlay in a real context: where the glyphs land (read back with
// glReadPixels), which cell of the sheet each glyph samples, the GL state it
// leaves, the remembered message and its expiry, the readout, the error line,
// the help page and the caption.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gl_fixture.h"

#include "animation/animation.h"
#include "overlay/overlay.h"
#include "shell/shell.h"

namespace {

// A stand-in glyph sheet: white texels, opaque where ink(column, row) holds,
// with t row 0 at the bottom as the loader lays the sheet out. Nearest
// sampling, so a pixel's ink tells exactly which texel it came from.
GLuint MakeSheet(bool (*ink)(int s, int t)) {
    static unsigned char texels[128 * 128 * 4];
    for (int t = 0; t < 128; t++)
        for (int s = 0; s < 128; s++) {
            unsigned char* p = texels + 4 * (t * 128 + s);
            p[0] = p[1] = p[2] = 255;
            p[3] = ink(s, t) ? 255 : 0;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

bool Solid(int, int) {
    return true;
}
bool Blank(int, int) {
    return false;
}

// Ink only in the cell of one character code (32 to 159).
int InkCode = 82;
bool InkInCell(int s, int t) {
    int g = InkCode - 32;
    int column = g % 16, row = g / 16;
    int top = 127 - 16 * row; // row 0 is the high-t band
    return s / 8 == column && t <= top && t > top - 16;
}

struct Box {
    int x0, y0, x1, y1; // GL window pixels, half-open
};

// The quad of the glyph drawn at pen px on the base line by (GL y), size 20.
Box GlyphBox(int px, int by, int width = 10, int height = 20) {
    return {px, by, px + width, by + height};
}

struct Ink {
    int count = 0;
    int left = INT_MAX, right = -1, bottom = INT_MAX, top = -1;
    int brightest = 0;
};

void ClearFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
}

class OverlayTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as Init leaves it
        sheet = MakeSheet(Solid);
        Overlay.rememberedX = Overlay.rememberedY = 0;
        Overlay.rememberFlag = 1;
        Overlay.messageExpiry = 0.0;
        for (float& c : Overlay.color)
            c = 1.0f;
        std::memset(Overlay.rememberedText, 0, sizeof Overlay.rememberedText);
        Overlay.fontTexture = sheet;
        FrameClock = 0;
    }
    void TearDown() override {
        ScreenScale = 1;
        glDeleteTextures(1, &sheet);
        GLTest::TearDown();
    }

    static Ink InkIn(int x, int y, int width, int height) {
        Ink ink;
        std::vector<Rgba> pixels = ReadPixels(x, y, width, height);
        for (int row = 0; row < height; row++)
            for (int column = 0; column < width; column++) {
                const Rgba& p = pixels[size_t(row * width + column)];
                int level = std::max({p.r, p.g, p.b});
                if (level == 0) continue;
                ink.count++;
                ink.left = std::min(ink.left, x + column);
                ink.right = std::max(ink.right, x + column);
                ink.bottom = std::min(ink.bottom, y + row);
                ink.top = std::max(ink.top, y + row);
                ink.brightest = std::max(ink.brightest, level);
            }
        return ink;
    }

    static Ink WindowInk() { return InkIn(0, 0, int(WindowWidth), int(WindowHeight)); }

    // Pixels that disagree with "lit exactly inside the boxes" over the window.
    static int Mismatches(const std::vector<Box>& boxes) {
        int width = int(WindowWidth), height = int(WindowHeight);
        std::vector<Rgba> pixels = ReadPixels(0, 0, width, height);
        int wrong = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const Rgba& p = pixels[size_t(y * width + x)];
                bool lit = (p.r | p.g | p.b) != 0;
                bool inside = false;
                for (const Box& b : boxes)
                    inside = inside || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
                wrong += lit != inside;
            }
        return wrong;
    }

    GLuint sheet = 0;
};

} // namespace

// Each glyph is a 10 x 20 quad at its pen; the space has none but moves the
// pen; with a solid sheet every quad is lit in full and nothing else is.
TEST_F(OverlayTest, InkOnlyInsideGlyphBoxes) {
    const int base = 480 - 25; // 455
    struct Case {
        const char* text;
        int16_t x;
        std::vector<int> pens; // of the drawn glyphs
    } cases[] = {
        {"Reset", 10, {10, 19, 28, 37, 46}},
        {"R e s", 10, {10, 28, 46}},
        {" x", 10, {19}},
        {"", 10, {}},
        {"ab", -15, {-15, -6}}, // only pixels 0 to 3 of the second glyph show
        {"1234", 600, {600, 609, 618, 627}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearFrame();
        Overlay.DrawText(c.text, c.x, 25, 20.0f);
        std::vector<Box> boxes;
        for (int px : c.pens)
            boxes.push_back(GlyphBox(px, base));
        EXPECT_EQ(Mismatches(boxes), 0);
    }

    ClearFrame();
    Overlay.ShowMessage("Reset");
    EXPECT_EQ(Mismatches({GlyphBox(10, base), GlyphBox(19, base), GlyphBox(28, base),
                          GlyphBox(37, base), GlyphBox(46, base)}),
              0);
}

// A sheet with ink in one cell only: the glyph that samples that cell is the
// only one with ink, and the 0.01 shift and the t orientation show at its
// edges. A wrong row order, column, wrap or flipped t moves or loses the ink.
// (The glyph of the cell to the left would show the ink's first columns in
// its last two pixels, by the shift; the texts avoid it.)
TEST_F(OverlayTest, EachGlyphSamplesItsCell) {
    struct Case {
        int inkCode;
        const char* text;
        int glyph; // index of the character whose box holds the ink, -1 none
    } cases[] = {
        {82, "Reset", 0},  // R: cell 50
        {115, "Reset", 2}, // s
        {116, "Ret", 2},   // t
        {138, "A\n", 1},   // the line feed shows the cell of code 138
        {32, "a\xA0", 1},  // code 160 draws the space cell as a quad
        {32, "a b", -1},   // the space itself draws nothing
        {127, "x\xFF", 1}, // code 255 shows the cell of code 127
        {159, "\x1F", 0},  // code 31 shows the cell of code 159
        {32, "/", 0},      // column 15 reads its last 0.01 from column 0
        {82, "Srr", -1},   // the cell right of R and the one two rows down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inkCode << " in \"" << c.text << "\"");
        InkCode = c.inkCode;
        GLuint cellSheet = MakeSheet(InkInCell);
        Overlay.fontTexture = cellSheet;
        ClearFrame();
        Overlay.DrawText(c.text, 10, 25, 20.0f);
        Ink ink = WindowInk();
        if (c.glyph < 0) {
            EXPECT_EQ(ink.count, 0);
        } else {
            int px = 10 + 9 * c.glyph;
            EXPECT_GT(ink.count, 0);
            EXPECT_GE(ink.left, px);
            EXPECT_LT(ink.right, px + 10);
            EXPECT_GE(ink.bottom, 455);
            EXPECT_LT(ink.top, 475);
        }
        glDeleteTextures(1, &cellSheet);
    }

    // R in detail: s runs from texel 17.28 to 25.28 over the 10 pixels, so the
    // last two columns sample the cell of S; t from 62.72 to 78.72, so the
    // two bottom rows sample below the cell and the top row inside it.
    InkCode = 82;
    GLuint cellSheet = MakeSheet(InkInCell);
    Overlay.fontTexture = cellSheet;
    ClearFrame();
    Overlay.DrawText("R", 10, 25, 20.0f);
    Ink ink = WindowInk();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 17);
    EXPECT_EQ(ink.bottom, 457);
    EXPECT_EQ(ink.top, 474);
    EXPECT_EQ(ink.count, 8 * 18);

    // Column 15 ("/"): only its last two pixel columns come from column 0.
    InkCode = 32;
    glDeleteTextures(1, &cellSheet);
    cellSheet = MakeSheet(InkInCell);
    Overlay.fontTexture = cellSheet;
    ClearFrame();
    Overlay.DrawText("/", 10, 25, 20.0f);
    ink = WindowInk();
    EXPECT_EQ(ink.left, 18);
    EXPECT_EQ(ink.right, 19);
    glDeleteTextures(1, &cellSheet);
}

// The alpha test passes fragments above 0.1 only: at a colour alpha of 0.1 or
// less nothing is drawn at all.
TEST_F(OverlayTest, ColourAlphaAtOrBelowCutoffDrawsNothing) {
    struct Case {
        float alpha;
        bool ink;
    } cases[] = {{0.0f, false}, {0.05f, false}, {0.1f, false},
                 {0.15f, true}, {0.5f, true},   {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        Overlay.color[3] = c.alpha;
        ClearFrame();
        Overlay.ShowMessage("Reset");
        EXPECT_EQ(WindowInk().count > 0, c.ink);
    }
}

// Texture name 0 has no image: the quads are drawn untextured, solid
// rectangles in the overlay colour. A sheet without ink draws nothing.
TEST_F(OverlayTest, MissingFontGivesSolidRectangles) {
    Overlay.fontTexture = 0;
    ClearFrame();
    Overlay.ShowMessage("A B");
    EXPECT_EQ(CountLit(10, 455, 10, 20), 200);
    EXPECT_EQ(CountLit(20, 455, 8, 20), 0); // the space's place
    EXPECT_EQ(CountLit(28, 455, 10, 20), 200);
    EXPECT_EQ(WindowInk().count, 400);

    GLuint blank = MakeSheet(Blank);
    Overlay.fontTexture = blank;
    ClearFrame();
    Overlay.ShowMessage("A B");
    EXPECT_EQ(WindowInk().count, 0);
    glDeleteTextures(1, &blank);
}

// DrawText draws in window pixels whatever the matrices and viewport were,
// puts the modelview and viewport back and leaves the rest as the frame
// sequence expects; an empty text changes the state just the same.
TEST_F(OverlayTest, StateAfterDrawText) {
    for (const char* text : {"Reset", ""}) {
        SCOPED_TRACE(text);
        GLuint other = MakeSheet(Blank);
        glBindTexture(GL_TEXTURE_2D, other);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        glViewport(5, 6, 300, 200);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDepthMask(GL_FALSE);
        glAlphaFunc(GL_LESS, 0.7f);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
        Overlay.color[3] = 0.75f;
        GLint modelviewDepth = 0, attribDepth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
        ClearFrame();

        Overlay.DrawText(text, 10, 25, 20.0f);

        GLint mode = 0, viewport[4], polygon[2], bound = 0, alphaFunc = 0, depth = 0, attrib = 0;
        GLboolean depthMask = GL_FALSE;
        GLfloat modelview[16], projection[16], colour[4], alphaRef = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_POLYGON_MODE, polygon);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib);

        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(viewport[0], 5);
        EXPECT_EQ(viewport[1], 6);
        EXPECT_EQ(viewport[2], 300);
        EXPECT_EQ(viewport[3], 200);
        EXPECT_EQ(polygon[0], GL_FILL);
        EXPECT_EQ(polygon[1], GL_FILL);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_EQ(depthMask, GL_TRUE);
        EXPECT_EQ(alphaFunc, GL_GREATER);
        EXPECT_FLOAT_EQ(alphaRef, 0.1f);
        EXPECT_EQ(GLuint(bound), sheet);
        EXPECT_EQ(depth, modelviewDepth);
        EXPECT_EQ(attrib, attribDepth);
        const float translated[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        const float ortho[16] = {2.0f / 640, 0, 0,  0, 0,  2.0f / 480, 0, 0,
                                 0,          0, -1, 0, -1, -1,         0, 1};
        for (int i = 0; i < 16; i++) {
            EXPECT_FLOAT_EQ(modelview[i], translated[i]) << "modelview " << i;
            EXPECT_NEAR(projection[i], ortho[i], 1e-6) << "projection " << i;
        }
        const float expectedColour[4] = {1.0f, 1.0f, 1.0f, 0.75f};
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(colour[i], expectedColour[i]) << "colour " << i;

        // Drawn in window pixels despite the small viewport and the moved matrices.
        Ink ink = WindowInk();
        if (*text) {
            EXPECT_EQ(ink.left, 10);
            EXPECT_EQ(ink.right, 55);
            EXPECT_EQ(ink.bottom, 455);
            EXPECT_EQ(ink.top, 474);
        } else {
            EXPECT_EQ(ink.count, 0);
        }
        glDeleteTextures(1, &other);
        Overlay.color[3] = 1.0f;
    }
}

// The flag decides whether a draw is remembered; a remembered text always
// ends inside the 80 bytes, however long the text handed in.
TEST_F(OverlayTest, RememberRules) {
    // Flag clear: nothing of the remembered message changes.
    Overlay.rememberedX = 7;
    Overlay.rememberedY = 8;
    std::strcpy(Overlay.rememberedText, "kept");
    Overlay.rememberFlag = 0;
    Overlay.DrawText("other", 100, 200, 20.0f);
    EXPECT_EQ(Overlay.rememberedX, 7);
    EXPECT_EQ(Overlay.rememberedY, 8);
    EXPECT_STREQ(Overlay.rememberedText, "kept");
    Overlay.rememberFlag = 1;

    // Empty text, negative position widened with its sign.
    Overlay.DrawText("", -7, -300, 20.0f);
    EXPECT_EQ(Overlay.rememberedX, -7);
    EXPECT_EQ(Overlay.rememberedY, -300);
    EXPECT_STREQ(Overlay.rememberedText, "");

    // Over-long texts through every entry: the first 79 bytes and a terminator.
    const std::string longText(200, 'x');
    const std::string longFormatInt = longText + "%d";
    const std::string longFormatDouble = longText + "%g";
    struct Entry {
        const char* name;
        void (*call)(const std::string&, const std::string&, const std::string&);
    } entries[] = {
        {"DrawText", [](const std::string& t, const std::string&,
                        const std::string&) { Overlay.DrawText(t.c_str(), 10, 25, 20.0f); }},
        {"ShowMessage(text)", [](const std::string& t, const std::string&,
                                 const std::string&) { Overlay.ShowMessage(t.c_str()); }},
        {"ShowMessage(int)", [](const std::string&, const std::string& f,
                                const std::string&) { Overlay.ShowMessage(f.c_str(), 5); }},
        {"ShowMessage(double)", [](const std::string&, const std::string&,
                                   const std::string& f) { Overlay.ShowMessage(f.c_str(), 2.5); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        std::memset(Overlay.rememberedText, 'Z', sizeof Overlay.rememberedText);
        e.call(longText, longFormatInt, longFormatDouble);
        EXPECT_EQ(Overlay.rememberedText[79], '\0');
        EXPECT_EQ(std::string(Overlay.rememberedText), std::string(79, 'x'));
    }

    // Short formatted messages are remembered as formatted, at (10, 25).
    Overlay.ShowMessage("Main Speed %.2f\n", 1.5);
    EXPECT_STREQ(Overlay.rememberedText, "Main Speed 1.50\n");
    Overlay.ShowMessage("Letterbox %d", 3);
    EXPECT_STREQ(Overlay.rememberedText, "Letterbox 3");
    EXPECT_EQ(Overlay.rememberedX, 10);
    EXPECT_EQ(Overlay.rememberedY, 25);
}

// A message shown at 1000 ms is redrawn while the clock is below 4000 and is
// gone, with the expiry cleared, from 4000 on.
TEST_F(OverlayTest, MessageLastsThreeSeconds) {
    FrameClock = 1000;
    Overlay.ShowMessage("Reset");
    EXPECT_EQ(Overlay.messageExpiry, 4.0);
    struct Frame {
        uint32_t clock;
        bool shown;
        double expiryAfter;
    } frames[] = {{1000, true, 4.0},
                  {2500, true, 4.0},
                  {3999, true, 4.0},
                  {4000, false, 0.0},
                  {4500, false, 0.0}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.clock);
        FrameClock = f.clock;
        ClearFrame();
        Overlay.RefreshMessage();
        Ink ink = WindowInk();
        if (f.shown) {
            EXPECT_EQ(ink.count, 46 * 20);
            EXPECT_EQ(ink.left, 10);
            EXPECT_EQ(ink.bottom, 455);
        } else {
            EXPECT_EQ(ink.count, 0);
        }
        EXPECT_EQ(Overlay.messageExpiry, f.expiryAfter);
        EXPECT_STREQ(Overlay.rememberedText, "Reset");
    }

    // A new message restarts the three seconds and replaces the text.
    FrameClock = 4500;
    Overlay.ShowMessage("Pause");
    EXPECT_EQ(Overlay.messageExpiry, 7.5);
    EXPECT_STREQ(Overlay.rememberedText, "Pause");
}

// One error per call, shown for that frame at 40 % of the width; the expiry
// brings back the remembered message, even an expired one, for 3 seconds.
TEST_F(OverlayTest, ReportGLErrorShowsOneErrorAndRevivesTheMessage) {
    Overlay.ShowMessage("Reset");
    FrameClock = 10000; // the message has expired
    Overlay.RefreshMessage();
    EXPECT_EQ(Overlay.messageExpiry, 0.0);

    glEnable(0x1234); // GL_INVALID_ENUM
    ClearFrame();
    Overlay.ReportGLError();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::string line = "OpenGL Error: invalid enumerant";
    Ink ink = WindowInk();
    EXPECT_EQ(ink.left, 256);
    EXPECT_EQ(ink.right, 256 + 9 * int(line.size() - 1) + 9);
    EXPECT_EQ(ink.bottom, 455);
    EXPECT_EQ(ink.top, 474);
    EXPECT_EQ(Overlay.messageExpiry, 13.0);
    EXPECT_EQ(Overlay.rememberFlag, 1);
    EXPECT_STREQ(Overlay.rememberedText, "Reset");
    EXPECT_EQ(Overlay.rememberedX, 10);

    // The next frame: no error line, the message again.
    FrameClock = 10020;
    ClearFrame();
    Overlay.RefreshMessage();
    Overlay.ReportGLError();
    ink = WindowInk();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 55);
    EXPECT_EQ(Overlay.messageExpiry, 13.0);

    // No error: nothing drawn, the expiry kept, the flag set again regardless.
    Overlay.rememberFlag = 0;
    ClearFrame();
    Overlay.ReportGLError();
    EXPECT_EQ(WindowInk().count, 0);
    EXPECT_EQ(Overlay.messageExpiry, 13.0);
    EXPECT_EQ(Overlay.rememberFlag, 1);
}

// "%3d Frame/Sec" at WindowWidth - 120: rates below 100 start with blanks.
// The readout is never remembered.
TEST_F(OverlayTest, FrameRateReadout) {
    Overlay.ShowMessage("Reset");
    double expiry = Overlay.messageExpiry;
    struct Case {
        int rate;
        int left;
    } cases[] = {{100, 520}, {60, 529}, {7, 538}, {1234, 520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ClearFrame();
        Overlay.DrawFrameRate(c.rate);
        Ink ink = WindowInk();
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.bottom, 455);
        EXPECT_EQ(ink.top, 474);
        if (c.rate < 1000) {
            EXPECT_EQ(ink.right, 520 + 12 * 9 + 9);
        }
        EXPECT_EQ(Overlay.rememberFlag, 1);
        EXPECT_STREQ(Overlay.rememberedText, "Reset");
        EXPECT_EQ(Overlay.rememberedX, 10);
        EXPECT_EQ(Overlay.rememberedY, 25);
        EXPECT_EQ(Overlay.messageExpiry, expiry);
    }
}

// After a resize DrawText asks GLUT for the size at once; the readout and the
// error line follow the shell's window size.
TEST_F(OverlayTest, FollowsWindowResize) {
    ASSERT_TRUE(ResizeTestWindow(800, 600));
    glutSwapBuffers(); // Mesa resizes the drawable's buffers at a swap, as each frame has
    glViewport(0, 0, 800, 600);
    struct Case {
        const char* name;
        void (*draw)();
        int left;
    } cases[] = {
        {"message", [] { Overlay.ShowMessage("Reset"); }, 10},
        {"readout", [] { Overlay.DrawFrameRate(100); }, 680},
        {"error",
         [] {
             glEnable(0x1234);
             Overlay.ReportGLError();
         },
         320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFrame();
        c.draw();
        Ink ink = WindowInk();
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.bottom, 575);
        EXPECT_EQ(ink.top, 594);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
}

// At the screen's scale every text of the overlay is that much bigger and
// that much further from its edges; the error line stays at its share of the
// width and the help title at its share of the height. Ink boxes at scale 2
// with a solid sheet: quads of 10 x 20 pixels become 20 x 40, pens 9 apart 18.
TEST_F(OverlayTest, EveryTextAtTheScreensScale) {
    struct Case {
        const char* name;
        void (*draw)();
        int left, right, bottom, top; // GL window pixels, inclusive
    } cases[] = {
        {"message", [] { Overlay.ShowMessage("Reset"); }, 20, 20 + 4 * 18 + 19, 430, 469},
        {"remembered message", [] { Overlay.RefreshMessage(); }, 20, 20 + 4 * 18 + 19, 430, 469},
        {"readout", [] { Overlay.DrawFrameRate(100); }, 640 - 240, 640 - 240 + 12 * 18 + 19, 430,
         469},
        {"error line",
         [] {
             glEnable(0x1234);
             Overlay.ReportGLError();
         },
         256, 256 + 20 * 18 + 19, 430, 469}, // "invalid", then a space and the window's edge
        // Title "Ondrel" at (40, 43), size 60: pens 27 apart, quads 30 wide,
        // cut by the window's top edge.
        {"help title",
         [] {
             Overlay.rememberFlag = 0;
             Overlay.DrawText(HelpTitle, int16_t(HelpTitleX * 2), LayOutHelpPage(480, 2).titleY,
                              HelpTitleSize * 2);
             Overlay.rememberFlag = 1;
         },
         40, 40 + 5 * 27 + 29, 480 - 43, 479},
    };
    ScreenScale = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFrame();
        c.draw();
        Ink ink = WindowInk();
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.right, c.right);
        EXPECT_EQ(ink.bottom, c.bottom);
        EXPECT_EQ(ink.top, c.top);
    }
    EXPECT_EQ(Overlay.rememberedX, 20);
    EXPECT_EQ(Overlay.rememberedY, 50);

    // The whole page: line 3 in the middle of its band at its doubled place,
    // 16 pixels a character (pens 16.2 apart, truncated at each step), glyphs
    // 18 wide.
    ClearFrame();
    DrawHelpScreen();
    HelpPageLayout layout = LayOutHelpPage(480, 2);
    EXPECT_EQ(layout.lineY[2], 43 + 47 + 2 * 34);
    std::string text = HelpLines[2];
    Ink line = InkIn(0, 480 - layout.lineY[2] + 18, 640, 1);
    EXPECT_EQ(line.left, 60 + 16 * int(text.find_first_not_of(' ')));
    EXPECT_EQ(line.right, 60 + 16 * int(text.find_last_not_of(' ')) + 17);
    Ink title = InkIn(0, 480 - 43 + 30, 640, 1);
    EXPECT_EQ(title.left, 40);
    EXPECT_EQ(title.right, 40 + 5 * 27 + 29);
}

// Every help line at its place: in the middle row of each line's band (the
// bands of neighbours overlap by one row only) the ink runs from the first
// to the last non-blank character, 8 pixels per character at size 18.
TEST_F(OverlayTest, HelpPageLinesAndRememberedMessage) {
    Overlay.ShowMessage("Reset");
    double expiry = Overlay.messageExpiry;
    ClearFrame();
    DrawHelpScreen();

    EXPECT_EQ(Overlay.rememberFlag, 1);
    EXPECT_EQ(Overlay.color[3], 1.0f);
    EXPECT_STREQ(Overlay.rememberedText, "Reset");
    EXPECT_EQ(Overlay.rememberedX, 10);
    EXPECT_EQ(Overlay.rememberedY, 25);
    EXPECT_EQ(Overlay.messageExpiry, expiry);

    // The title "Ondrel", size 30, at (20, 43): pens 13 apart, quads 15 wide.
    Ink title = InkIn(0, 480 - 43 + 15, 640, 1);
    EXPECT_EQ(title.left, 20);
    EXPECT_EQ(title.right, 20 + 5 * 13 + 14);
    EXPECT_EQ(InkIn(0, 480 - 43, 640, 30).bottom, 437);

    HelpPageLayout layout = LayOutHelpPage(480);
    for (int i = 0; i < HelpLineCount; i++) {
        SCOPED_TRACE(i + 1);
        std::string text = HelpLines[i];
        int middle = 480 - layout.lineY[i] + 9;
        if (middle < 0) continue; // below the window
        Ink ink = InkIn(0, middle, 640, 1);
        int first = int(text.find_first_not_of(' '));
        int last = int(text.find_last_not_of(' '));
        EXPECT_EQ(ink.left, 30 + 8 * first);
        EXPECT_EQ(ink.right, 30 + 8 * last + 8);
    }
    // Line 26 at y 496 shows only the top two pixel rows of its glyphs; the
    // lowest row belongs to it alone (line 25 starts at row 1).
    Ink last = InkIn(0, 0, 640, 1);
    EXPECT_EQ(last.left, 30 + 8 * 3);
    EXPECT_EQ(last.right, 30 + 8 * 15 + 8);

    // The help lines never become the message.
    FrameClock = 1000;
    ClearFrame();
    Overlay.RefreshMessage();
    Ink ink = WindowInk();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 55);
    EXPECT_EQ(ink.bottom, 455);
}

// The caption takes 4, 5 or 6 numbers, in the order pair for x, x jump, pair
// for y, y jump; it lands at the shaken and jumped position and leaves the
// remember flag and the colour alpha as they must be.
TEST_F(OverlayTest, TitleCaptionDrawsAndPosition) {
    Oscillators = OscillatorBank{}; // phase 0: no shake, x and y as given
    Overlay.ShowMessage("Reset");

    // Seeds for each path: no jump, x only, y only, both.
    uint32_t seeds[2][2] = {};
    bool found[2][2] = {};
    for (uint32_t seed = 0; seed < 100000; seed++) {
        SeedRandom(seed);
        double a = Frand(1.0), b = Frand(1.0);
        bool jumpX = a * b < 0.01;
        if (jumpX) Frand(1.0);
        double d = Frand(1.0), e = Frand(1.0);
        bool jumpY = d * e < 0.01;
        if (!found[jumpX][jumpY]) {
            found[jumpX][jumpY] = true;
            seeds[jumpX][jumpY] = seed;
        }
    }
    for (int jumpX = 0; jumpX < 2; jumpX++)
        for (int jumpY = 0; jumpY < 2; jumpY++) {
            ASSERT_TRUE(found[jumpX][jumpY]);
            uint32_t seed = seeds[jumpX][jumpY];
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            SeedRandom(seed);
            int sequence[8];
            for (int& n : sequence)
                n = RandomDraw();
            SeedRandom(seed);
            int16_t jx, jy;
            ShakeCaption(64, 384, 80.0f, &jx, &jy);

            SeedRandom(seed);
            ClearFrame();
            DrawTitleCaption("Ondrel", 64, 384, 80.0f, 1.0f);
            EXPECT_EQ(RandomDraw(), sequence[4 + jumpX + jumpY]);
            int16_t ex = jumpX ? int16_t(int(64 + sequence[2] / 32768.0 * 80 - 40)) : 64;
            int16_t ey = jumpY ? int16_t(int(384 + sequence[4 + jumpX] / 32768.0 * 80 - 40)) : 384;
            EXPECT_EQ(jx, ex);
            EXPECT_EQ(jy, ey);

            // Size 80: quads 40 x 80, pens 36 apart.
            Ink ink = WindowInk();
            EXPECT_EQ(ink.left, jx);
            EXPECT_EQ(ink.right, jx + 5 * 36 + 39);
            EXPECT_EQ(ink.bottom, 480 - jy);
            EXPECT_EQ(ink.top, 480 - jy + 79);
            EXPECT_EQ(Overlay.rememberFlag, 1);
            EXPECT_EQ(Overlay.color[3], 1.0f);
            EXPECT_STREQ(Overlay.rememberedText, "Reset");
        }
}

// A faint caption is drawn faint, a faded one not at all; the next message
// is opaque again. Read where a single glyph covers the pixel (neighbouring
// quads overlap and blend twice).
TEST_F(OverlayTest, TitleCaptionAlpha) {
    Oscillators = OscillatorBank{};
    struct Case {
        float alpha;
        int levelMin, levelMax; // of the blended ink, 255 x alpha
        bool drawn;
    } cases[] = {
        {1.0f, 255, 255, true}, {0.3f, 75, 78, true}, {0.1f, 0, 0, false}, {0.05f, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        SeedRandom(77);
        int16_t jx, jy;
        ShakeCaption(64, 384, 80.0f, &jx, &jy);
        SeedRandom(77);
        ClearFrame();
        DrawTitleCaption("Ondrel", 64, 384, 80.0f, c.alpha);
        Rgba p = PixelAt(jx + 10, 480 - jy + 40);
        EXPECT_GE(p.r, c.levelMin);
        EXPECT_LE(p.r, c.levelMax);
        EXPECT_EQ(WindowInk().count > 0, c.drawn);
        EXPECT_EQ(Overlay.color[3], 1.0f);
        EXPECT_EQ(Overlay.rememberFlag, 1);

        ClearFrame();
        Overlay.ShowMessage("Reset");
        EXPECT_EQ(WindowInk().brightest, 255);
    }
}
