// The view, the picture sheet and the star field on a real context: state
// read back with glGet, pixels with glReadPixels, star points through GL's
// feedback mode.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "gl_fixture.h"

#include "animation/animation.h"
#include "controls/controls.h"
#include "resources/resources.h"
#include "scene/scene.h"
#include "shell/shell.h"

namespace {

const double DegreesToRadians = 3.14159265358979323846 / 180.0;

std::array<GLfloat, 16> Matrix(GLenum which) {
    std::array<GLfloat, 16> m;
    glGetFloatv(which, m.data());
    return m;
}

bool IsIdentity(const std::array<GLfloat, 16>& m) {
    for (int n = 0; n < 16; n++)
        if (std::fabs(m[n] - (n % 5 == 0 ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
}

bool NearColour(Rgba p, int r, int g, int b) {
    return std::abs(p.r - r) <= 1 && std::abs(p.g - g) <= 1 && std::abs(p.b - b) <= 1;
}

class ViewGLTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        Settings.polyMode = 0;
        Settings.letterbox = 0;
        Settings.fov = 130;
        Settings.cameraZ = 0.8f;
        MouseDragging = 0;
    }
    void TearDown() override {
        WindowHeight = 480;
        MouseDragging = 0;
        GLTest::TearDown();
    }
};

class SheetGLTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        savedTextures_ = Textures;
        Oscillators = OscillatorBank{}; // a still bank: the sheet barely tilts
        Settings.textures = 0;
        Settings.objectSize = 1.0f;
        Settings.arrowY = 0.6f;
        NowSeconds = 0;
        CurrentPicture = -1;
        LastPictureChange = 0;
        InitSheetGrid();
    }
    void TearDown() override {
        if (picture_) glDeleteTextures(1, &picture_);
        Textures = savedTextures_;
        CurrentPicture = -1;
        GLTest::TearDown();
    }

    // A 128 x 128 picture in quadrants, row 0 at t = 0: top-left red,
    // top-right green, bottom-left blue, bottom-right yellow with alpha 0.
    void MakeQuadrantPicture() {
        static unsigned char image[128][128][4];
        for (int row = 0; row < 128; row++)
            for (int col = 0; col < 128; col++) {
                bool top = row < 64, left = col < 64;
                unsigned char* t = image[row][col];
                t[0] = (top && left) || (!top && !left) ? 255 : 0;
                t[1] = (top && !left) || (!top && !left) ? 255 : 0;
                t[2] = !top && left ? 255 : 0;
                t[3] = !top && !left ? 0 : 255;
            }
        glGenTextures(1, &picture_);
        glBindTexture(GL_TEXTURE_2D, picture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Window pixel of a point given in normalised device coordinates.
    static Rgba PixelAtNdc(double x, double y) {
        return PixelAt(int((x + 1) * 320), int((y + 1) * 240));
    }

    TextureTable savedTextures_;
    GLuint picture_ = 0;
};

// One point of the star field as feedback reports it: window x, y, z and colour.
struct FedPoint {
    float x, y, z, r, g, b, a;
};

class StarsGLTest : public GLTest {
  protected:
    // Every point `draw` sends, through an orthographic box that holds the
    // whole field even when turned.
    static std::vector<FedPoint> Feedback(const std::function<void()>& draw) {
        static GLfloat buffer[40000];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -3, 3, -3, 3);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glFeedbackBuffer(GLsizei(sizeof buffer / sizeof buffer[0]), GL_3D_COLOR, buffer);
        glRenderMode(GL_FEEDBACK);
        draw();
        GLint used = glRenderMode(GL_RENDER);
        std::vector<FedPoint> points;
        EXPECT_GE(used, 0) << "feedback buffer overflow";
        for (GLint n = 0; n + 8 <= used; n += 8) {
            EXPECT_EQ(buffer[n], GLfloat(GL_POINT_TOKEN));
            points.push_back({buffer[n + 1], buffer[n + 2], buffer[n + 3], buffer[n + 4],
                              buffer[n + 5], buffer[n + 6], buffer[n + 7]});
        }
        return points;
    }
    // Window coordinates of a world position inside the box.
    static float WindowX(double x) { return float((x / 3 + 1) * 320); }
    static float WindowY(double y) { return float((y / 3 + 1) * 240); }
};

} // namespace

// Viewport, projection (fov, aspect of the narrowed height, near 0.01, far
// cameraZ + 9) and camera for several letterbox steps and settings.
TEST_F(ViewGLTest, ViewportProjectionAndCamera) {
    struct Case {
        int letterbox, fov;
        float cameraZ;
        GLint viewport[4];
    } cases[] = {
        {0, 130, 0.8f, {0, 0, 640, 480}},
        {1, 130, 0.8f, {0, 24, 640, 432}},
        {6, 60, 2.0f, {0, 144, 640, 192}},
    };
    for (const Case& c : cases) {
        Settings.letterbox = c.letterbox;
        Settings.fov = c.fov;
        Settings.cameraZ = c.cameraZ;
        glMatrixMode(GL_TEXTURE); // ApplyView must leave the modelview selected
        ApplyView();

        GLint viewport[4], mode;
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int n = 0; n < 4; n++)
            EXPECT_EQ(viewport[n], c.viewport[n]) << "letterbox " << c.letterbox << " " << n;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);

        double f = 1.0 / std::tan(c.fov / 2.0 * DegreesToRadians);
        double aspect = 640.0 / c.viewport[3];
        double zNear = 0.01, zFar = double(c.cameraZ) + 9.0;
        std::array<GLfloat, 16> p = Matrix(GL_PROJECTION_MATRIX);
        EXPECT_NEAR(p[0], f / aspect, 1e-5) << c.letterbox;
        EXPECT_NEAR(p[5], f, 1e-5) << c.letterbox;
        EXPECT_NEAR(p[10], (zFar + zNear) / (zNear - zFar), 1e-5) << c.letterbox;
        EXPECT_NEAR(p[11], -1.0, 1e-6) << c.letterbox;
        EXPECT_NEAR(p[14], 2 * zFar * zNear / (zNear - zFar), 1e-6) << c.letterbox;

        // The camera only moves the world back by cameraZ.
        std::array<GLfloat, 16> m = Matrix(GL_MODELVIEW_MATRIX);
        m[14] += c.cameraZ;
        EXPECT_TRUE(IsIdentity(m)) << c.letterbox;
    }
}

// polyMode 0, 1, 2 select fill, line, point; other values leave the mode alone.
TEST_F(ViewGLTest, PolygonModeFromSetting) {
    struct Case {
        int polyMode;
        GLenum before, after;
    } cases[] = {{0, GL_POINT, GL_FILL},
                 {1, GL_FILL, GL_LINE},
                 {2, GL_FILL, GL_POINT},
                 {3, GL_LINE, GL_LINE},
                 {-1, GL_POINT, GL_POINT}};
    for (const Case& c : cases) {
        glPolygonMode(GL_FRONT_AND_BACK, c.before);
        Settings.polyMode = c.polyMode;
        ApplyView();
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(GLenum(modes[0]), c.after) << c.polyMode;
        EXPECT_EQ(GLenum(modes[1]), c.after) << c.polyMode;
    }
    Settings.polyMode = 0;
    ApplyView();
}

// A window of height 0 gets an empty viewport and no perspective, with no GL
// error (the fixture's TearDown checks) and the camera still in place.
TEST_F(ViewGLTest, ZeroHeightWindowSkipsPerspective) {
    WindowHeight = 0;
    Settings.letterbox = 2;
    ApplyView();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 0);
    std::array<GLfloat, 16> p = Matrix(GL_PROJECTION_MATRIX);
    for (GLfloat v : p)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(IsIdentity(p));
    std::array<GLfloat, 16> m = Matrix(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(m[14], -0.8f);
}

// The 3-D drawing reaches only the rows between the bars; the bars keep the
// clear colour.
TEST_F(ViewGLTest, LetterboxBarsKeepTheClearColour) {
    struct Case {
        int letterbox, bar, top;
    } cases[] = {{1, 24, 456}, {6, 144, 336}, {0, 0, 480}};
    for (const Case& c : cases) {
        glViewport(0, 0, 640, 480);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Settings.letterbox = c.letterbox;
        ApplyView();
        // A quad over the whole clip square fills exactly the viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        glRectf(-1, -1, 1, 1);

        std::vector<Rgba> column = ReadPixels(320, 0, 1, 480);
        for (int row = 0; row < 480; row++) {
            bool inside = row >= c.bar && row < c.top;
            Rgba p = column[size_t(row)];
            if (inside)
                EXPECT_TRUE(NearColour(p, 255, 255, 255)) << c.letterbox << " row " << row;
            else
                EXPECT_TRUE(NearColour(p, 51, 102, 153)) << c.letterbox << " row " << row;
        }
    }
}

// Dragging 100 px right and 50 px down: 10 degrees about X multiplied on
// first, then 20 about Y, after the camera.
TEST_F(ViewGLTest, DragRotationOrderAfterCamera) {
    MouseDragging = 1;
    MouseOffsetX = 100;
    MouseOffsetY = 50;
    ApplyView();
    ApplyWorldRotation();
    std::array<GLfloat, 16> m = Matrix(GL_MODELVIEW_MATRIX);
    double cx = std::cos(10 * DegreesToRadians), sx = std::sin(10 * DegreesToRadians);
    double cy = std::cos(20 * DegreesToRadians), sy = std::sin(20 * DegreesToRadians);
    // Columns: the images of the X and Y axes under Rx(10) Ry(20).
    double expected[8] = {cy, sy * sx, -sy * cx, 0, 0, cx, sx, 0};
    for (int n = 0; n < 8; n++)
        EXPECT_NEAR(m[n], expected[n], 1e-6) << n;
    EXPECT_NEAR(m[14], -0.8, 1e-6);
}

// Texturing off: the sheet is orange wherever it is drawn, it turns the
// depth and alpha tests and texturing off on the way out, restores the
// modelview matrix and leaves blending as it was.
TEST_F(SheetGLTest, PlainSheetIsOrangeAndLeavesTestsOff) {
    for (GLboolean blend : {GL_FALSE, GL_TRUE}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        DrawObject();

        int lit = 0, orange = 0;
        for (const Rgba& p : ReadPixels(0, 0, 640, 480)) {
            if ((p.r | p.g | p.b) == 0) continue;
            lit++;
            orange += NearColour(p, 204, 128, 26) || NearColour(p, 204, 127, 25);
        }
        EXPECT_GT(lit, 640 * 480 / 3); // about 1.5 x 1.5 of the 2 x 2 clip square
        EXPECT_EQ(orange, lit);
        Rgba centre = PixelAt(320, 240);
        EXPECT_TRUE(NearColour(centre, 204, 128, 26) || NearColour(centre, 204, 127, 25));

        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glIsEnabled(GL_BLEND), blend);
        EXPECT_TRUE(IsIdentity(Matrix(GL_MODELVIEW_MATRIX)));
    }
    glDisable(GL_BLEND);
    EXPECT_EQ(CurrentPicture, 1);
}

// Texturing on, first frame: picture 1 is shown upright and unmirrored (its
// top-left quadrant at the sheet's top left), texels of alpha 0 are holes,
// and texturing and the alpha test are off again afterwards.
TEST_F(SheetGLTest, PictureUprightWithAlphaHoles) {
    MakeQuadrantPicture();
    Textures.names[1] = picture_;
    Textures.names[2] = 0;
    Textures.count = 3;
    Settings.textures = 1;
    DrawObject();
    EXPECT_EQ(CurrentPicture, 1);
    EXPECT_TRUE(NearColour(PixelAtNdc(-0.4, 0.5), 255, 0, 0));
    EXPECT_TRUE(NearColour(PixelAtNdc(0.5, 0.5), 0, 255, 0));
    EXPECT_TRUE(NearColour(PixelAtNdc(-0.4, -0.4), 0, 0, 255));
    EXPECT_TRUE(NearColour(PixelAtNdc(0.5, -0.4), 0, 0, 0)); // discarded by the alpha test
    EXPECT_TRUE(NearColour(PixelAtNdc(-0.9, 0.0), 0, 0, 0)); // beyond the sheet's edge
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// The sheet binds the entry of the current picture: picture 2 here has no
// image (name 0), so the sheet shows plain white, the colour set for texturing.
TEST_F(SheetGLTest, BindsTheCurrentPicture) {
    MakeQuadrantPicture();
    Textures.names[1] = picture_;
    Textures.names[2] = 0;
    Textures.count = 3;
    Settings.textures = 1;
    CurrentPicture = 2;
    LastPictureChange = 0;
    DrawObject();
    EXPECT_EQ(CurrentPicture, 2);
    for (double x : {-0.4, 0.5})
        for (double y : {-0.4, 0.5})
            EXPECT_TRUE(NearColour(PixelAtNdc(x, y), 255, 255, 255)) << x << "," << y;
}

// Build compiles exactly the generated stars, each with its colour; Draw
// sends them twice, the second copy turned 120 degrees about Y; afterwards
// blending is on, the point size 2, the matrix as before and the colour that
// of the last star.
TEST_F(StarsGLTest, BuildAndDrawTheGeneratedStars) {
    StarField field;
    SeedRandom(0);
    field.Build(1000, 2.0f, 0.5f);
    ASSERT_NE(field.list, -1);
    EXPECT_TRUE(glIsList(GLuint(field.list)));

    SeedRandom(0);
    std::vector<Star> stars;
    for (int n = 0; n < 1000; n++)
        stars.push_back(GenerateStar(2.0f, 0.5f));

    glDisable(GL_BLEND);
    glPointSize(5);
    std::vector<FedPoint> points = Feedback([&] { field.Draw(); });
    ASSERT_EQ(points.size(), 2000u);
    const double c = std::cos(120 * DegreesToRadians), s = std::sin(120 * DegreesToRadians);
    for (size_t n = 0; n < 1000; n++) {
        const Star& star = stars[n];
        const FedPoint& first = points[n];
        const FedPoint& second = points[n + 1000];
        ASSERT_NEAR(first.x, WindowX(star.x), 1e-3) << n;
        ASSERT_NEAR(first.y, WindowY(star.y), 1e-3) << n;
        ASSERT_NEAR(first.r, star.red, 1e-4) << n;
        ASSERT_NEAR(first.g, star.green, 1e-4) << n;
        ASSERT_NEAR(first.b, star.blue, 1e-4) << n;
        ASSERT_NEAR(second.x, WindowX(star.x * c + star.z * s), 1e-3) << n;
        ASSERT_NEAR(second.y, WindowY(star.y), 1e-3) << n;
    }

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat size, colour[4];
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 2.0f);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0], stars.back().red, 1e-6);
    EXPECT_NEAR(colour[1], stars.back().green, 1e-6);
    EXPECT_NEAR(colour[2], stars.back().blue, 1e-6);
    EXPECT_TRUE(IsIdentity(Matrix(GL_MODELVIEW_MATRIX)));
    field.Destroy();
}

// A second Build replaces the list (the old one is deleted, even if its name
// comes back); Destroy deletes it and leaves -1, and a Draw after that draws
// nothing and raises no error.
TEST_F(StarsGLTest, RebuildReplacesAndDestroyDeletes) {
    StarField field;
    EXPECT_EQ(field.list, -1);
    field.Destroy(); // no list yet: deleting the name -1 is harmless
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    field.Build(10, 2.0f, 0.5f);
    GLuint old = GLuint(field.list);
    EXPECT_TRUE(glIsList(old));
    field.Build(5, 2.0f, 0.5f);
    GLuint replaced = GLuint(field.list);
    EXPECT_TRUE(glIsList(replaced));
    EXPECT_TRUE(old == replaced || !glIsList(old));
    EXPECT_EQ(Feedback([&] { field.Draw(); }).size(), 10u);

    field.Destroy();
    EXPECT_EQ(field.list, -1);
    EXPECT_FALSE(glIsList(replaced));
    EXPECT_EQ(Feedback([&] { field.Draw(); }).size(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An empty shell returns at once, and a count of 0 or less compiles an empty
// list: no stars, no draws, no error.
TEST_F(StarsGLTest, EmptyShellAndNonPositiveCountGiveEmptyList) {
    struct Case {
        int count;
        float a, b;
    } cases[] = {{10, 0.5f, 0.5f}, {10, 1.0f, 2.0f}, {0, 2.0f, 0.5f}, {-3, 2.0f, 0.5f}};
    for (const Case& c : cases) {
        StarField field;
        SeedRandom(21);
        int first = RandomDraw();
        SeedRandom(21);
        field.Build(c.count, c.a, c.b);
        EXPECT_EQ(RandomDraw(), first) << c.count << " " << c.a << " " << c.b;
        EXPECT_TRUE(glIsList(GLuint(field.list)));
        EXPECT_EQ(Feedback([&] { field.Draw(); }).size(), 0u);
        field.Destroy();
    }
}
