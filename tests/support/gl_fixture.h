// A real OpenGL context for tests: one 640 x 480 freeglut window on the test
// X server (Mesa's software renderer), opened by the test program's main
// before the tests run. Read state back with glGet and pixels with ReadPixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "fixtures.h"

struct Rgba {
    uint8_t r, g, b, a;
};

class GLTest : public ::testing::Test {
  protected:
    // Puts the window back to 640 x 480 with the shell's size globals, a
    // full-window viewport, identity matrices, default enables and a black
    // back buffer, so each test starts from the same context.
    void SetUp() override;
    // Fails the test on any pending OpenGL error.
    void TearDown() override;

    // Rows from the bottom of the window (GL's convention), back buffer.
    static std::vector<Rgba> ReadPixels(int x, int y, int width, int height);
    static Rgba PixelAt(int x, int y);
    // Pixel in window coordinates counted from the top, as the overlay places text.
    static Rgba PixelFromTop(int x, int yFromTop);
    // Counts pixels in the rectangle whose colour is not black.
    static int CountLit(int x, int y, int width, int height);
};

// The application started as the program starts it: Init runs in a folder
// holding the real pictures, with the application state as at process start;
// the window is then kept at 640 x 480, since full screen is not what these
// tests look at. TearDown releases what Init made, as the program does at
// exit, empties the texture table and goes back to the working directory,
// so the next test finds neither, whatever the order.
class ProgramTest : public GLTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    TempDir folder_;
    std::string startFolder_;
};

// Resizes the test window and waits until the reshape has arrived.
bool ResizeTestWindow(int width, int height);
