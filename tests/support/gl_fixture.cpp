#include "gl_fixture.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h> // chdir
#include <GL/freeglut.h>

#include "app/app.h"
#include "controls/controls.h"
#include "resources/resources.h"
#include "shell/shell.h"

namespace {

void NoDisplay() {}

bool PumpUntil(bool (*done)(int, int), int width, int height) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        glutMainLoopEvent();
        if (done(width, height)) return true;
    }
    return false;
}

bool HasSize(int width, int height) {
    return glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height &&
           WindowWidth == uint32_t(width) && WindowHeight == uint32_t(height);
}

} // namespace

bool ResizeTestWindow(int width, int height) {
    if (HasSize(width, height)) return true;
    glutReshapeWindow(width, height);
    if (!PumpUntil(HasSize, width, height)) return false;
    // Mesa resizes the back buffer at the next swap.
    glutSwapBuffers();
    return true;
}

void GLTest::SetUp() {
    ASSERT_TRUE(ResizeTestWindow(640, 480));
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum cap : {GL_BLEND, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_LIGHTING})
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLTest::TearDown() {
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

std::vector<Rgba> GLTest::ReadPixels(int x, int y, int width, int height) {
    std::vector<Rgba> pixels(size_t(width) * size_t(height));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Rgba GLTest::PixelAt(int x, int y) {
    return ReadPixels(x, y, 1, 1)[0];
}

Rgba GLTest::PixelFromTop(int x, int yFromTop) {
    return PixelAt(x, int(WindowHeight) - 1 - yFromTop);
}

int GLTest::CountLit(int x, int y, int width, int height) {
    int lit = 0;
    for (const Rgba& p : ReadPixels(x, y, width, height))
        lit += (p.r | p.g | p.b) != 0;
    return lit;
}

// Opens the window unless gtest is only listing the tests (ctest does that
// first, and it must not need a display).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(640, 480);
        glutCreateWindow("ondrel gl test");
        glutDisplayFunc(NoDisplay);
        glutReshapeFunc(OnReshape);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        WindowWidth = 0; // wait for the first reshape
        if (!PumpUntil(HasSize, 640, 480)) return 1;
    }
    return RUN_ALL_TESTS();
}

void ProgramTest::SetUp() {
    GLTest::SetUp();
    for (const char* name : {"font.bmp", "morvash128.bmp", "tiskcolor128.bmp"})
        folder_.Write(name, ReadFileBytes(std::string(ONDREL_ASSETS) + "/" + name));
    startFolder_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    ResetApplicationState();
    ASSERT_TRUE(Init());
    glutLeaveFullScreen();
    ASSERT_TRUE(ResizeTestWindow(640, 480));
}

void ProgramTest::TearDown() {
    Shutdown();
    Textures = TextureTable{}; // no test finds the released names
    if (!startFolder_.empty()) {
        EXPECT_EQ(chdir(startFolder_.c_str()), 0);
    }
    GLTest::TearDown();
}
