// The GL layer on its own, in a freeglut window on the test X server: what
// the frame comparison cannot see. Mesa's fixed-function GL draws smooth
// points square, so round points are checked by their shape here; and the
// layer's errors, matrices, polygon modes and display lists by case, the
// matrices and GLU's texts against real GL and GLU in the same process.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring> // memcmp
#include <functional>
#include <utility>
#include <vector>
#include <GL/freeglut.h> // with the layer's <GL/gl.h>, first on the include path
#include <gtest/gtest.h>

#include "fixedgl/fixedgl.h"
#include "matrix_steps.h"
#include "reference_gl.h"
#include "test_window.h"

namespace {

const int Size = 128; // the window, square, in pixels
const double Pi = 3.14159265358979323846;

// ---- The window and the frame ------------------------------------------------

struct Frame {
    std::vector<uint8_t> rgba;

    // The layer's glFinish first: it draws the batch still waiting.
    static Frame Read() {
        glFinish();
        return {RealReadPixels(0, 0, Size, Size)};
    }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * Size + size_t(x)) * 4]; }
    bool Lit(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] | p[1] | p[2]) != 0;
    }
    // Pixels with any light in the rectangle [x0, x1) x [y0, y1).
    int CountLit(int x0, int y0, int x1, int y1) const {
        int lit = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                lit += Lit(x, y);
        return lit;
    }
    // The green channel summed over the window, in full pixels.
    double Light() const {
        double sum = 0;
        for (size_t i = 1; i < rgba.size(); i += 4)
            sum += rgba[i] / 255.0;
        return sum;
    }
    int LargestDifference(const Frame& other) const {
        int largest = 0;
        for (size_t i = 0; i < rgba.size(); i++)
            largest = std::max(largest, std::abs(int(rgba[i]) - int(other.rgba[i])));
        return largest;
    }
};

// Each test starts from the layer's defaults, with a projection that puts
// a vertex at (x + 0.5, y + 0.5) on the centre of pixel (x, y).
class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Size, 0, Size, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (GLenum cap :
             {GL_BLEND, GL_POINT_SMOOTH, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_LIGHTING})
            glDisable(cap);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPointSize(1);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    static void Clear() { glClear(GL_COLOR_BUFFER_BIT); }
};

void Point(float x, float y) {
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

// ---- Point smoothing -----------------------------------------------------------

struct BigPointCase {
    const char* name;
    bool smooth, blend;
};

// A 16-pixel point centred on a pixel corner covers pixels 56 to 71 each way.
// Round, its corners lie outside the disc of radius 8 and stay dark, with or
// without blending (GL makes no fragment where a point covers nothing).
TEST_F(LayerTest, LargePointIsADiscWithSmoothingAndASquareWithout) {
    const float Centre = 64, Side = 16;
    const int First = 56, Last = 71;
    const BigPointCase cases[] = {
        {"smooth, blended", true, true},
        {"smooth, not blended", true, false},
        {"square, blended", false, true},
        {"square, not blended", false, false},
    };
    for (const BigPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        if (c.smooth) glEnable(GL_POINT_SMOOTH);
        if (c.blend) glEnable(GL_BLEND);
        glPointSize(Side);
        Point(Centre, Centre);
        Frame frame = Frame::Read();
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_BLEND);

        EXPECT_TRUE(frame.Lit(63, 63));
        EXPECT_TRUE(frame.Lit(First, 63)) << "middle of the left edge";
        EXPECT_TRUE(frame.Lit(64, Last)) << "middle of the top edge";
        // The three pixels at each corner of the square: outside the disc.
        for (int cx : {First, Last})
            for (int cy : {First, Last}) {
                int inX = cx == First ? 1 : -1, inY = cy == First ? 1 : -1;
                for (auto [x, y] : {std::pair{cx, cy}, {cx + inX, cy}, {cx, cy + inY}})
                    EXPECT_EQ(frame.Lit(x, y), !c.smooth) << "corner pixel " << x << ", " << y;
            }
        int inSquare = frame.CountLit(First, First, Last + 1, Last + 1);
        EXPECT_EQ(frame.CountLit(0, 0, Size, Size), inSquare) << "light outside the square";
        if (!c.smooth) {
            EXPECT_EQ(inSquare, 256);
            EXPECT_DOUBLE_EQ(frame.Light(), 256);
        } else if (c.blend) {
            // Edge pixels partly covered: the light is the disc's area.
            printf("%s: light of %.1f pixels, the disc's area %.1f\n", c.name, frame.Light(),
                   Pi * 64);
            EXPECT_NEAR(frame.Light(), Pi * 64, Pi * 64 * 0.1);
        } else {
            printf("%s: %d pixels lit\n", c.name, inSquare);
            EXPECT_GT(inSquare, Pi * 64) << "at least the disc";
            EXPECT_LT(inSquare, 256 - 4 * 3) << "at most the square less its corners";
        }
    }
}

// The program's stars: size 2 with smoothing and blending. Their light is a
// disc's of radius 1 wherever the point falls, not the 4 pixels of a square.
TEST_F(LayerTest, StarSizePointGivesADiscsLight) {
    const float Places[][2] = {{64, 64}, {64.5f, 64.5f}, {64.25f, 64.5f}};
    glEnable(GL_BLEND);
    glPointSize(2);
    for (auto& place : Places) {
        SCOPED_TRACE(::testing::Message() << "point at " << place[0] << ", " << place[1]);
        for (bool smooth : {true, false}) {
            Clear();
            if (smooth) glEnable(GL_POINT_SMOOTH);
            Point(place[0], place[1]);
            glDisable(GL_POINT_SMOOTH);
            Frame frame = Frame::Read();
            EXPECT_EQ(frame.CountLit(60, 60, 69, 69), frame.CountLit(0, 0, Size, Size));
            if (smooth) {
                printf("point at %.2f, %.2f: light of %.2f pixels\n", place[0], place[1],
                       frame.Light());
                EXPECT_NEAR(frame.Light(), Pi, Pi * 0.15);
            } else {
                EXPECT_DOUBLE_EQ(frame.Light(), 4);
            }
        }
    }
    glDisable(GL_BLEND);
}

// ---- Polygon modes -------------------------------------------------------------

struct PolygonModeCase {
    const char* name;
    GLenum primitive, mode;
    std::vector<std::pair<int, int>> lit, dark;
    int litCount; // -1: not counted
};

// A quad on pixels 32 to 95 each way, and a right triangle with its square
// corner at (32, 32), its vertices on pixel centres.
TEST_F(LayerTest, PolygonModeDrawsEdgesOrCornersOnly) {
    const PolygonModeCase cases[] = {
        {"filled quad", GL_QUADS, GL_FILL, {{64, 64}, {40, 80}, {33, 33}, {94, 94}}, {}, -1},
        {"quad as lines",
         GL_QUADS,
         GL_LINE,
         {{64, 32}, {95, 64}, {64, 95}, {32, 64}},
         {{64, 64}, {40, 40}, {80, 80}, {50, 80}, {64, 33}, {33, 64}},
         -1},
        {"quad as points",
         GL_QUADS,
         GL_POINT,
         {{32, 32}, {95, 32}, {95, 95}, {32, 95}},
         {{64, 64}, {64, 32}, {95, 64}, {64, 95}, {32, 64}},
         4},
        {"triangle as lines",
         GL_TRIANGLES,
         GL_LINE,
         {{64, 32}, {32, 64}, {64, 63}},
         {{40, 40}, {48, 48}, {34, 60}},
         -1},
        {"triangle as points",
         GL_TRIANGLES,
         GL_POINT,
         {{32, 32}, {95, 32}, {32, 95}},
         {{40, 40}, {64, 32}, {32, 64}, {64, 63}},
         3},
    };
    for (const PolygonModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        glPolygonMode(GL_FRONT_AND_BACK, c.mode);
        glBegin(c.primitive);
        glVertex2f(32.5f, 32.5f);
        glVertex2f(95.5f, 32.5f);
        if (c.primitive == GL_QUADS) glVertex2f(95.5f, 95.5f);
        glVertex2f(32.5f, 95.5f);
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Frame frame = Frame::Read();
        for (auto [x, y] : c.lit)
            EXPECT_TRUE(frame.Lit(x, y)) << x << ", " << y << " should be lit";
        for (auto [x, y] : c.dark)
            EXPECT_FALSE(frame.Lit(x, y)) << x << ", " << y << " should be dark";
        if (c.litCount >= 0) {
            EXPECT_EQ(frame.CountLit(0, 0, Size, Size), c.litCount);
        }
        if (c.mode != GL_FILL && c.primitive == GL_QUADS) {
            EXPECT_EQ(frame.CountLit(34, 34, 94, 94), 0) << "the interior and its diagonal";
        }
    }
}

// ---- Errors --------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    std::function<void()> call;
    GLenum error;
};

// Each call records one error, which glGetError returns once.
TEST_F(LayerTest, CallsRecordGLErrors) {
    const GLenum NotACap = 0x1234; // no GL 1.1 enum has this value
    const GLuint list = glGenLists(2);
    ASSERT_NE(list, 0u);
    const ErrorCase cases[] = {
        {"glEnd without glBegin", [] { glEnd(); }, GL_INVALID_OPERATION},
        {"glBegin inside glBegin",
         [] {
             glBegin(GL_POINTS);
             glBegin(GL_POINTS);
             glEnd();
         },
         GL_INVALID_OPERATION},
        {"glBegin of no primitive", [] { glBegin(GL_TEXTURE_2D); }, GL_INVALID_ENUM},
        {"glNewList inside a list",
         [list] {
             glNewList(list, GL_COMPILE);
             glNewList(list + 1, GL_COMPILE);
             glEndList();
         },
         GL_INVALID_OPERATION},
        {"glNewList of list 0", [] { glNewList(0, GL_COMPILE); }, GL_INVALID_VALUE},
        {"glNewList of no mode", [list] { glNewList(list, GL_FILL); }, GL_INVALID_ENUM},
        {"glEndList without glNewList", [] { glEndList(); }, GL_INVALID_OPERATION},
        {"glGenLists of a negative range", [] { glGenLists(-1); }, GL_INVALID_VALUE},
        {"glDeleteLists of a negative range", [list] { glDeleteLists(list, -1); },
         GL_INVALID_VALUE},
        {"glEnable of no capability", [] { glEnable(NotACap); }, GL_INVALID_ENUM},
        {"glDisable of no capability", [] { glDisable(NotACap); }, GL_INVALID_ENUM},
        {"glMatrixMode of no matrix", [] { glMatrixMode(GL_FILL); }, GL_INVALID_ENUM},
        {"glPopMatrix at the bottom", [] { glPopMatrix(); }, GL_STACK_UNDERFLOW},
        {"glPopAttrib at the bottom", [] { glPopAttrib(); }, GL_STACK_UNDERFLOW},
        {"glOrtho of no width", [] { glOrtho(1, 1, 0, 1, -1, 1); }, GL_INVALID_VALUE},
        {"glOrtho of no depth", [] { glOrtho(0, 1, 0, 1, 2, 2); }, GL_INVALID_VALUE},
        {"glPointSize 0", [] { glPointSize(0); }, GL_INVALID_VALUE},
        {"glPointSize -1", [] { glPointSize(-1); }, GL_INVALID_VALUE},
        {"glPolygonMode of no mode", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_SMOOTH); },
         GL_INVALID_ENUM},
        {"glShadeModel of no model", [] { glShadeModel(GL_FILL); }, GL_INVALID_ENUM},
        {"glAlphaFunc of no function", [] { glAlphaFunc(GL_FILL, 0); }, GL_INVALID_ENUM},
        {"glColorMaterial of no face", [] { glColorMaterial(GL_FILL, GL_AMBIENT); },
         GL_INVALID_ENUM},
        {"glColorMaterial of no colour", [] { glColorMaterial(GL_FRONT, GL_SHININESS); },
         GL_INVALID_ENUM},
        {"glMateriali shininess above 128", [] { glMateriali(GL_FRONT, GL_SHININESS, 129); },
         GL_INVALID_VALUE},
        {"glMateriali shininess below 0", [] { glMateriali(GL_FRONT, GL_SHININESS, -1); },
         GL_INVALID_VALUE},
        {"glMateriali of a colour", [] { glMateriali(GL_FRONT, GL_AMBIENT, 1); }, GL_INVALID_ENUM},
        {"glLightModeli of no parameter", [] { glLightModeli(GL_FILL, 1); }, GL_INVALID_ENUM},
        {"glTexEnvf of no mode", [] { glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_FILL); },
         GL_INVALID_ENUM},
        {"glBindTexture of no target", [] { glBindTexture(GL_FILL, 1); }, GL_INVALID_ENUM},
        {"glTexParameteri of no target",
         [] { glTexParameteri(GL_FILL, GL_TEXTURE_MIN_FILTER, GL_NEAREST); }, GL_INVALID_ENUM},
        {"glTexImage2D of no target",
         [] { glTexImage2D(GL_FILL, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_ENUM},
        {"glDeleteTextures of a negative count", [] { glDeleteTextures(-1, nullptr); },
         GL_INVALID_VALUE},
        {"glViewport of a negative width", [] { glViewport(0, 0, -1, Size); }, GL_INVALID_VALUE},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(glGetError(), c.error);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDeleteLists(list, 2);
}

// Between glBegin and glEnd only vertices and their attributes (and the
// material) may be given; any other call is an error and changes nothing.
TEST_F(LayerTest, CallsBetweenBeginAndEnd) {
    struct Inside {
        const char* name;
        std::function<void()> call;
        bool allowed;
    };
    const GLuint list = glGenLists(1);
    const Inside cases[] = {
        {"glColor4f", [] { glColor4f(1, 0, 0, 1); }, true},
        {"glNormal3f", [] { glNormal3f(0, 1, 0); }, true},
        {"glTexCoord2f", [] { glTexCoord2f(1, 1); }, true},
        {"glMateriali", [] { glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 10); }, true},
        {"glEnable", [] { glEnable(GL_BLEND); }, false},
        {"glDisable", [] { glDisable(GL_BLEND); }, false},
        {"glClear", [] { glClear(GL_COLOR_BUFFER_BIT); }, false},
        {"glPointSize", [] { glPointSize(4); }, false},
        {"glPolygonMode", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, false},
        {"glBlendFunc", [] { glBlendFunc(GL_ONE, GL_ONE); }, false},
        {"glViewport", [] { glViewport(0, 0, 1, 1); }, false},
        {"glMatrixMode", [] { glMatrixMode(GL_PROJECTION); }, false},
        {"glLoadIdentity", [] { glLoadIdentity(); }, false},
        {"glRotatef", [] { glRotatef(90, 0, 0, 1); }, false},
        {"glScalef", [] { glScalef(2, 2, 2); }, false},
        {"glTranslatef", [] { glTranslatef(1, 2, 3); }, false},
        {"glOrtho", [] { glOrtho(0, 1, 0, 1, -1, 1); }, false},
        {"gluPerspective", [] { gluPerspective(45, 1, 1, 10); }, false},
        {"glPushMatrix", [] { glPushMatrix(); }, false},
        {"glPopMatrix", [] { glPopMatrix(); }, false},
        {"glPushAttrib", [] { glPushAttrib(GL_VIEWPORT_BIT); }, false},
        {"glGenLists", [] { glGenLists(1); }, false},
        {"glNewList", [list] { glNewList(list, GL_COMPILE); }, false},
        {"glEndList", [] { glEndList(); }, false},
        {"glDeleteLists", [list] { glDeleteLists(list, 1); }, false},
        {"glBindTexture", [] { glBindTexture(GL_TEXTURE_2D, 0); }, false},
    };
    for (const Inside& c : cases) {
        SCOPED_TRACE(c.name);
        float before[16], after[16];
        FixedGlGetMatrix(GL_MODELVIEW, before);
        glBegin(GL_POINTS);
        c.call();
        glEnd();
        glMatrixMode(GL_MODELVIEW); // where a refused glMatrixMode must have left it
        FixedGlGetMatrix(GL_MODELVIEW, after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the matrix changed";
        EXPECT_EQ(glGetError(), c.allowed ? GLenum(GL_NO_ERROR) : GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDeleteLists(list, 1);

    // glGetError itself: it returns no error there, and records one.
    glBegin(GL_POINTS);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

// GL 1.1 keeps one error flag and code: the first error stays until
// glGetError reads it, and later ones are lost meanwhile (as in Mesa).
TEST_F(LayerTest, ErrorFlagKeepsTheFirstError) {
    glPointSize(0);
    glEnd();
    glShadeModel(GL_FILL);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A stack at least as deep as GL 1.1 asks (32 modelview matrices, 2
// projection, 16 attribute groups) refuses the push that would overflow it,
// keeps its top, and unwinds to the bottom.
TEST_F(LayerTest, StacksOverflowAndUnderflow) {
    const int Bound = 1000;
    for (GLenum mode : {GLenum(GL_MODELVIEW), GLenum(GL_PROJECTION)}) {
        SCOPED_TRACE(mode == GL_MODELVIEW ? "modelview" : "projection");
        glMatrixMode(mode);
        glLoadIdentity();
        int pushes = 0;
        GLenum error = GL_NO_ERROR;
        for (; pushes < Bound; pushes++) {
            glScalef(2, 2, 2);
            glPushMatrix();
            if ((error = glGetError()) != GL_NO_ERROR) break;
        }
        EXPECT_EQ(error, GLenum(GL_STACK_OVERFLOW));
        EXPECT_GE(pushes, mode == GL_MODELVIEW ? 31 : 1);
        float top[16];
        FixedGlGetMatrix(mode, top);
        EXPECT_FLOAT_EQ(top[0], std::ldexp(1.0f, pushes + 1)) << "the top after the overflow";
        for (int i = 0; i < pushes; i++)
            glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        FixedGlGetMatrix(mode, top);
        EXPECT_FLOAT_EQ(top[0], 2) << "the bottom";
        glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);

    int pushes = 0;
    GLenum error = GL_NO_ERROR;
    for (; pushes < Bound; pushes++) {
        glPushAttrib(GL_VIEWPORT_BIT);
        if ((error = glGetError()) != GL_NO_ERROR) break;
    }
    EXPECT_EQ(error, GLenum(GL_STACK_OVERFLOW));
    EXPECT_GE(pushes, 16);
    for (int i = 0; i < pushes; i++)
        glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
}

// The codes glGetError returns, which the program shows by their text.
TEST_F(LayerTest, GluErrorStringAgreesWithTheSystemsGLU) {
    const GLenum Codes[] = {
        GL_NO_ERROR,       GL_INVALID_ENUM,    GL_INVALID_VALUE, GL_INVALID_OPERATION,
        GL_STACK_OVERFLOW, GL_STACK_UNDERFLOW, GL_OUT_OF_MEMORY, GL_INVALID_FRAMEBUFFER_OPERATION};
    for (GLenum code : Codes) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << code);
        const char* real = RealGluErrorString(code);
        const char* layer = reinterpret_cast<const char*>(gluErrorString(code));
        ASSERT_NE(real, nullptr);
        ASSERT_NE(layer, nullptr);
        EXPECT_STREQ(layer, real);
    }
    const GLenum NotAnError = 0x1234;
    EXPECT_EQ(RealGluErrorString(NotAnError), nullptr);
    EXPECT_EQ(gluErrorString(NotAnError), nullptr);
}

// ---- Matrices ------------------------------------------------------------------

struct MatrixCase {
    const char* name;
    GLenum mode;
    std::vector<MatrixStep> steps;
};

void LayerMatrix(GLenum mode, const std::vector<MatrixStep>& steps, float out[16]) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
    ApplyMatrixSteps(steps);
    FixedGlGetMatrix(mode, out);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(LayerTest, MatricesAgreeWithRealGL) {
    using M = MatrixStep;
    const MatrixCase cases[] = {
        {"rotate about z", GL_MODELVIEW, {{M::Rotate, {90, 0, 0, 1}}}},
        {"rotate about an unnormalised axis", GL_MODELVIEW, {{M::Rotate, {-37.5, 1, 2, 3}}}},
        {"rotate a whole turn and more", GL_MODELVIEW, {{M::Rotate, {400, 0, 1, 0}}}},
        {"rotate about no axis", GL_MODELVIEW, {{M::Rotate, {30, 0, 0, 0}}}},
        {"scale", GL_MODELVIEW, {{M::Scale, {2, -3, 0.5}}}},
        {"perspective", GL_PROJECTION, {{M::Perspective, {45, 4.0 / 3, 0.1, 100}}}},
        {"wide perspective", GL_PROJECTION, {{M::Perspective, {178, 1, 1, 10}}}},
        {"perspective of no aspect", GL_PROJECTION, {{M::Perspective, {45, 0, 1, 10}}}},
        {"ortho of the window", GL_PROJECTION, {{M::Ortho, {0, 640, 0, 480, -1, 1}}}},
        {"ortho off centre", GL_PROJECTION, {{M::Ortho, {-2, 3, 4, -1, 0.5, 20}}}},
        {"look along -z", GL_MODELVIEW, {{M::LookAt, {0, 0, 5, 0, 0, 0, 0, 1, 0}}}},
        {"look from off the axes", GL_MODELVIEW, {{M::LookAt, {3, 4, 5, 1, -1, 0, 0, 0, 1}}}},
        {"a frame's chain",
         GL_MODELVIEW,
         {{M::LookAt, {0, 0, 10, 0, 0, 0, 0, 1, 0}},
          {M::Translate, {0.5, -1, 2}},
          {M::Rotate, {33, 0, 1, 0}},
          {M::Push, {}},
          {M::Rotate, {12, 1, 0, 0}},
          {M::Scale, {1.5, 1.5, 1.5}},
          {M::Pop, {}},
          {M::Rotate, {-71, 0.3, 0.4, 0.5}},
          {M::Scale, {0.25, 4, 1}}}},
        {"projection chain",
         GL_PROJECTION,
         {{M::Perspective, {60, 1.6, 2, 50}}, {M::Ortho, {-1, 1, -1, 1, -1, 1}}}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        float real[16], layer[16];
        RealMatrix(c.mode, c.steps, real);
        LayerMatrix(c.mode, c.steps, layer);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(layer[i], real[i], 1e-5 * std::max(1.0f, std::fabs(real[i])))
                << "element " << i;
    }
}

// ---- Display lists -------------------------------------------------------------

struct ListCase {
    const char* name;
    std::function<void()> draw;
    bool blendedToo; // drawn again with blending on
};

void ColouredQuadAndTriangle() {
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(10, 10);
    glColor3f(0, 1, 0);
    glVertex2f(60, 12);
    glColor3f(0, 0, 1);
    glVertex2f(58, 50);
    glColor4f(1, 1, 0, 0.5f);
    glVertex2f(8, 55);
    glEnd();
    glBegin(GL_TRIANGLES);
    glColor3f(0.2f, 0.4f, 0.8f);
    glVertex2f(70, 70);
    glVertex2f(120, 80);
    glColor3f(0.9f, 0.6f, 0.1f);
    glVertex2f(90, 120);
    glEnd();
}

// Runs of three kinds in one list, each a draw of its own.
void MixedKinds() {
    glBegin(GL_QUADS);
    glVertex2f(5, 5);
    glVertex2f(40, 5);
    glVertex2f(40, 40);
    glVertex2f(5, 40);
    glEnd();
    glBegin(GL_POINTS);
    glColor3f(0, 1, 1);
    for (int i = 0; i < 10; i++)
        glVertex2f(50.5f + 6 * float(i), 50.5f);
    glEnd();
    glBegin(GL_LINES);
    glColor3f(1, 0, 1);
    glVertex2f(10, 100);
    glVertex2f(120, 90);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex2f(100, 10);
    glVertex2f(120, 10);
    glVertex2f(110, 30);
    glEnd();
}

// No colour of its own: drawn in whatever colour is current.
void Uncoloured() {
    glBegin(GL_TRIANGLES);
    glVertex2f(20, 20);
    glVertex2f(100, 30);
    glVertex2f(60, 110);
    glEnd();
}

// More vertices than one 16-bit indexed draw holds: every pixel five times
// over, the later passes on top in other colours.
void ManyPoints() {
    const int Passes = 5;
    glBegin(GL_POINTS);
    for (int pass = 0; pass < Passes; pass++)
        for (int y = 0; y < Size; y++)
            for (int x = 0; x < Size; x++) {
                glColor4f(float(x) / Size, float(y) / Size, float((x * y + pass) % 7) / 7,
                          float(pass + 1) / Passes);
                glVertex2f(float(x) + 0.5f, float(y) + 0.5f);
            }
    glEnd();
}

// Drawn after the list or its immediate twin without a colour of its own:
// it shows the colour the drawing left current.
void Follower() {
    glBegin(GL_QUADS);
    glVertex2f(100, 100);
    glVertex2f(127, 100);
    glVertex2f(127, 127);
    glVertex2f(100, 127);
    glEnd();
}

// A list replayed under the state of its call draws what the same calls
// made directly draw, and GL_COMPILE draws nothing while compiling.
TEST_F(LayerTest, DisplayListReplayEqualsImmediateDrawing) {
    const ListCase cases[] = {
        {"coloured quad and triangle", ColouredQuadAndTriangle, true},
        {"runs of mixed kinds", MixedKinds, true},
        {"uncoloured", Uncoloured, true},
        {"more points than a draw holds", ManyPoints, false},
    };
    const GLuint list = glGenLists(1);
    for (const ListCase& c : cases)
        for (GLenum mode : {GLenum(GL_COMPILE), GLenum(GL_COMPILE_AND_EXECUTE)})
            for (bool blend : {false, true}) {
                if (blend && !c.blendedToo) continue;
                SCOPED_TRACE(::testing::Message()
                             << c.name << (mode == GL_COMPILE ? ", compiled" : ", executed")
                             << (blend ? ", blended" : ""));
                // The state a list's call meets, and that its compilation must not change.
                auto callState = [blend] {
                    glColor3f(0.5f, 0.75f, 1);
                    glPointSize(3);
                    if (blend) glEnable(GL_BLEND);
                    glLoadIdentity();
                    glTranslatef(3, -2, 0);
                };
                auto done = [] {
                    glDisable(GL_BLEND);
                    glPointSize(1);
                    glLoadIdentity();
                };

                Clear();
                callState();
                c.draw();
                Follower();
                done();
                Frame immediate = Frame::Read();

                Clear();
                callState();
                Follower();
                done();
                Frame followerOnly = Frame::Read();

                // Compiled alone, the list draws nothing and leaves the colour as it was.
                Clear();
                callState();
                glNewList(list, mode);
                c.draw();
                glEndList();
                Follower();
                done();
                Frame compiling = Frame::Read();
                EXPECT_EQ(
                    compiling.LargestDifference(mode == GL_COMPILE ? followerOnly : immediate), 0)
                    << "while compiling";

                Clear();
                callState();
                glCallList(list);
                Follower();
                done();
                Frame replayed = Frame::Read();
                EXPECT_GT(immediate.CountLit(0, 0, Size, Size), 0);
                EXPECT_EQ(replayed.LargestDifference(immediate), 0);
            }
    glDeleteLists(list, 1);
}

// A deleted list draws nothing, a list compiled again draws its new
// contents, and lists outside the deleted range stay.
TEST_F(LayerTest, DeletedListsDrawNothing) {
    const GLuint base = glGenLists(3);
    for (GLuint i = 0; i < 3; i++) {
        glNewList(base + i, GL_COMPILE);
        glBegin(GL_QUADS);
        glVertex2f(10.0f + 40 * float(i), 10);
        glVertex2f(40.0f + 40 * float(i), 10);
        glVertex2f(40.0f + 40 * float(i), 40);
        glVertex2f(10.0f + 40 * float(i), 40);
        glEnd();
        glEndList();
    }
    auto callAll = [base] {
        Clear();
        for (GLuint i = 0; i < 3; i++)
            glCallList(base + i);
        return Frame::Read();
    };
    Frame all = callAll();
    EXPECT_TRUE(all.Lit(25, 25) && all.Lit(65, 25) && all.Lit(105, 25));

    glDeleteLists(base, 2);
    Frame rest = callAll();
    EXPECT_FALSE(rest.Lit(25, 25));
    EXPECT_FALSE(rest.Lit(65, 25));
    EXPECT_EQ(rest.CountLit(0, 0, 80, Size), 0);
    EXPECT_TRUE(rest.Lit(105, 25)) << "outside the deleted range";

    // Compiled again, the name draws only what it holds now.
    glNewList(base + 2, GL_COMPILE);
    Uncoloured();
    glEndList();
    Frame again = callAll();
    EXPECT_FALSE(again.Lit(115, 15)) << "the old contents";
    EXPECT_TRUE(again.Lit(60, 50));

    glDeleteLists(base + 2, 1);
    EXPECT_EQ(callAll().CountLit(0, 0, Size, Size), 0);
}

} // namespace

// Opens the window unless gtest is only listing the tests (ctest does that
// first, and it must not need a display).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        if (!OpenSquareWindow("ondrel layer test", Size)) return 1;
    }
    return RUN_ALL_TESTS();
}

// ---- Denser screens and a lost context ------------------------------------------

// At two device pixels to each of the program's, a viewport and a point
// cover twice as many pixels each way; the program's calls stay the same.
TEST_F(LayerTest, PixelScaleMultipliesViewportsAndPointSizes) {
    const int Half = Size / 2;
    FixedGlSetPixelScale(2);
    glViewport(0, 0, Half / 2, Half / 2); // the lower-left quarter, in the program's pixels
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Half / 2, 0, Half / 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(Half / 2, 0);
    glVertex2f(Half / 2, Half / 2);
    glVertex2f(0, Half / 2);
    glEnd();
    Frame quad = Frame::Read();
    Clear();
    glPointSize(4);
    Point(16, 16); // the corner of program pixel (16, 16): device pixel (32, 32)
    Frame point = Frame::Read();
    FixedGlSetPixelScale(1);
    glPointSize(1);
    EXPECT_EQ(quad.CountLit(0, 0, Size, Size), Half * Half);
    EXPECT_EQ(quad.CountLit(0, 0, Half, Half), Half * Half);
    EXPECT_EQ(point.CountLit(0, 0, Size, Size), 8 * 8);
    EXPECT_EQ(point.CountLit(28, 28, 36, 36), 8 * 8);
}

// A restore remakes the textures under their names from the kept images, the
// lists' buffers from their kept vertices, and the state: the same frame.
TEST_F(LayerTest, RestoredContextDrawsTheSameFrame) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t checker[4 * 4 * 3] = {
        255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0,
        255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, checker);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(8, 8);
    glTexCoord2f(1, 0), glVertex2f(72, 8);
    glTexCoord2f(1, 1), glVertex2f(72, 72);
    glTexCoord2f(0, 1), glVertex2f(8, 72);
    glEnd();
    glEndList();
    auto draw = [&] {
        Clear();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glCallList(list);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glColor4f(1, 1, 1, 0.5f);
        glPointSize(6);
        Point(100, 100);
        glDisable(GL_BLEND);
        glPointSize(1);
        glColor4f(1, 1, 1, 1);
        return Frame::Read();
    };
    Frame before = draw();
    ASSERT_TRUE(FixedGlRestoreContext());
    Frame after = draw();
    EXPECT_GT(before.CountLit(8, 8, 72, 72), 64 * 64 / 2);
    EXPECT_EQ(after.LargestDifference(before), 0);
    glDeleteLists(list, 1);
    glDeleteTextures(1, &texture);
}

// A picture given a band of rows at a time into a texture made empty: each
// band lands where it belongs, a band outside the level or into a level
// never given is refused as GL refuses it, and a restore brings back the
// whole picture from the bands.
TEST_F(LayerTest, BandsOfRowsFillATextureAndSurviveARestore) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    uint8_t red[4 * 2 * 4], blue[4 * 2 * 4];
    for (int i = 0; i < 8; ++i) {
        const uint8_t r[4] = {255, 0, 0, 255}, b[4] = {0, 0, 255, 255};
        memcpy(red + i * 4, r, 4);
        memcpy(blue + i * 4, b, 4);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 2, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 3, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE)) << "rows past the level";
    glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION)) << "a level never given";
    auto draw = [&] {
        Clear();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(8, 8);
        glTexCoord2f(1, 0), glVertex2f(72, 8);
        glTexCoord2f(1, 1), glVertex2f(72, 72);
        glTexCoord2f(0, 1), glVertex2f(8, 72);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        return Frame::Read();
    };
    Frame before = draw();
    EXPECT_EQ(before.At(40, 20)[0], 255) << "rows 0 and 1: red";
    EXPECT_EQ(before.At(40, 20)[2], 0);
    EXPECT_EQ(before.At(40, 60)[2], 255) << "rows 2 and 3: blue";
    EXPECT_EQ(before.At(40, 60)[0], 0);
    ASSERT_TRUE(FixedGlRestoreContext());
    EXPECT_EQ(draw().LargestDifference(before), 0);
    glDeleteTextures(1, &texture);
}
