// The GLUT host: start-up order, the shell's callbacks, the frame clock and
// the one orderly way out.
#include <cstdio>  // printf
#include <cstdlib> // exit
#include <GL/glut.h>

#include "shell/shell.h"

uint32_t FrameClock = 0;
int64_t CounterStart = 0;
int64_t CounterFrequency = 0;
uint32_t WindowWidth = 640;
uint32_t WindowHeight = 480;

uint32_t FrameClockAt(int64_t counter, int64_t start, int64_t frequency) {
    // The product is formed in 64 bits: at 1e9 counts per second it stays in
    // range for about 106 days of running; only the low 32 bits are kept.
    return uint32_t(((counter - start) * 1000) / frequency);
}

void Quit() {
    Shutdown();
    exit(0);
}

void OnReshape(int width, int height) {
    WindowWidth = uint32_t(width);
    WindowHeight = uint32_t(height);
    glViewport(0, 0, width, height);
}

void OnDisplay() {
    FrameClock = FrameClockAt(QueryCounter(), CounterStart, CounterFrequency);
    if (!DrawFrame()) Quit();
    glutSwapBuffers();
}

void OnIdle() {
    glutPostRedisplay();
}

void StartShell(int* argc, char** argv) {
    // freeglut has no forms taking an exit routine; it ends the process with exit() itself.
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    glutInitWindowSize(int(WindowWidth), int(WindowHeight));
    // Without a window manager freeglut places an unpositioned window at
    // (-1, -1), and its full-screen fallback then lands one pixel off the
    // corner; an explicit origin makes full screen cover the whole screen.
    glutInitWindowPosition(0, 0);
    glutCreateWindow(GetWindowTitle());
    glutReshapeFunc(OnReshape);
    glutDisplayFunc(OnDisplay);
    glutIdleFunc(OnIdle);
    CounterFrequency = QueryCounterFrequency();
    CounterStart = QueryCounter();
}

int RunShell(int argc, char** argv) {
    if (!PreInit()) {
        printf("App returned false on PreInit(), we shouldn't really continue.\n");
        exit(0);
    }
    StartShell(&argc, argv);
    if (!Init()) {
        printf("App failed to initialize.\n");
        exit(0);
    }
    glutMainLoop();
    Quit();
}
