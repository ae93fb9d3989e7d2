// The GL layer's cost on the main thread: the program's DrawFrame at its
// defaults, timed in the thread's own processor time, built twice (on real
// fixed-function GL and on the layer) so the difference is what the layer
// adds. Mesa's driver work on the calling thread counts in both.
// Usage: fixedgl_frame_cost_{fixed,layer} <pictures folder> [frames [keys]]
// (keys pressed after Init, such as "?c" for the help page and the readout).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h> // chdir
#include <GL/freeglut.h>

#include "controls/controls.h"
#include "shell/shell.h"

namespace {

const int WarmUpFrames = 50;
const uint32_t FrameMilliseconds = 16;

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void NoDisplay() {}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <pictures folder> [frames [keys]]\n", argv[0]);
        return 2;
    }
    int frames = argc > 2 ? atoi(argv[2]) : 500;
    const char* keys = argc > 3 ? argv[3] : "";
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    glutInitWindowSize(int(WindowWidth), int(WindowHeight));
    glutInitWindowPosition(0, 0);
    glutCreateWindow("layer cost");
    glutDisplayFunc(NoDisplay);
    glutReshapeFunc(OnReshape);
    if (chdir(argv[1]) != 0) return 1;
    if (!Init()) return 1;
    for (const char* key = keys; *key; key++)
        OnKeyboard(static_cast<unsigned char>(*key), 0, 0);
    // Full screen, as the program runs; let the window get there.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
        glutMainLoopEvent();

    double spent = 0;
    for (int n = 0; n < WarmUpFrames + frames; n++) {
        FrameClock = uint32_t(n) * FrameMilliseconds;
        double start = ThreadSeconds();
        DrawFrame();
        if (n >= WarmUpFrames) spent += ThreadSeconds() - start;
        glutSwapBuffers();
        glutMainLoopEvent();
    }
    printf("%u x %u, %d frames, keys \"%s\": %.3f ms of main-thread processor time per DrawFrame\n",
           WindowWidth, WindowHeight, frames, keys, spent * 1000 / frames);
    return 0;
}
