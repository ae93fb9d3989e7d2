// Draws every frame state with the program's own Init, key callbacks and
// DrawFrame, and writes each frame as a PPM file into a folder. Built twice:
// on real fixed-function GL (ondrel_core) and on the GL layer
// (ondrel_core_fixedgl), from this same source.
// Usage: frame_render <output folder> <pictures folder> <empty folder>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h> // chdir
#include <GL/freeglut.h>

#include "animation/animation.h"
#include "app/app.h"
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "resources/resources.h"
#include "scene/scene.h"
#include "shell/shell.h"
#include "frame_states.h"

void ReadFrame(int width, int height, unsigned char* rgba);

namespace {

void NoDisplay() {}

bool WaitForSize(int width, int height) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height &&
            WindowWidth == uint32_t(width) && WindowHeight == uint32_t(height))
            return true;
    }
    return false;
}

void FrameAt(uint32_t milliseconds) {
    FrameClock = milliseconds;
    DrawFrame();
}

bool WritePpm(const std::string& path, const std::vector<unsigned char>& rgba) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", RenderWidth, RenderHeight);
    // Top row first, as pictures are read.
    for (int y = RenderHeight - 1; y >= 0; y--)
        for (int x = 0; x < RenderWidth; x++)
            fwrite(&rgba[(size_t(y) * RenderWidth + size_t(x)) * 4], 1, 3, file);
    return fclose(file) == 0;
}

bool Render(const FrameState& state, bool starless, const char* pictures, const char* empty) {
    if (chdir(state.withPictures ? pictures : empty) != 0) return false;
    // The last state's star list and textures go, as at the program's exit.
    Shutdown();
    ResetApplicationState();
    if (!Init()) return false;
    glutLeaveFullScreen();
    glutReshapeWindow(RenderWidth, RenderHeight);
    if (!WaitForSize(RenderWidth, RenderHeight)) return false;
    glutSwapBuffers(); // Mesa resizes the back buffer at a swap

    // Directly rather than by its key, so the twins show the same message.
    if (starless) Settings.universe = 0;
    FrameAt(500);
    FrameClock = 1000;
    for (const char* key = state.keys; *key; key++)
        OnKeyboard(static_cast<unsigned char>(*key), 0, 0);
    if (state.specialKey) OnSpecialKey(state.specialKey, 0, 0);
    if (state.trails) {
        OnKeyboard(' ', 0, 0);
        for (uint32_t clock = 1100; clock < 1500; clock += 100)
            FrameAt(clock);
    }
    FrameAt(1500);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <output folder> <pictures folder> <empty folder>\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    glutInitWindowSize(RenderWidth, RenderHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("frame render");
    glutDisplayFunc(NoDisplay);
    glutReshapeFunc(OnReshape);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    WindowWidth = 0; // wait for the first reshape
    if (!WaitForSize(RenderWidth, RenderHeight)) return 1;
    // The window's first frame sizes Mesa's back buffer.
    glutSwapBuffers();

    std::vector<unsigned char> rgba(size_t(RenderWidth) * RenderHeight * 4);
    for (const FrameState& state : FrameStates)
        for (bool starless : {false, true}) {
            if (!Render(state, starless, argv[2], argv[3])) {
                fprintf(stderr, "%s: could not draw\n", state.name);
                return 1;
            }
            ReadFrame(RenderWidth, RenderHeight, rgba.data());
            std::string name = out + "/" + state.name + (starless ? "-starless" : "");
            if (!WritePpm(name + ".ppm", rgba)) return 1;
            glutSwapBuffers();
        }
    return 0;
}
