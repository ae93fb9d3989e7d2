// The F key's window: full screen, or a 512 x 512 window at the screen's
// scale (1024 x 1024 at scale 2).
//
// freeglut carries out leaving full screen after the key callback returns, and
// without a window manager it then restores the size the window had before
// full screen, which overrides a glutReshapeWindow asked for in the same
// callback (the first F would give 640 x 480). So the windowed size is owed
// from the F key: a short GLUT timer asks again once the leave has taken
// effect. Only that transition owes it; a window the viewer resizes by hand
// later keeps its size.
#include <GL/freeglut.h> // GLUT_FULL_SCREEN

#include "controls/controls.h"
#include "shell/shell.h" // ScreenScale

static const unsigned int RetryMilliseconds = 10;
static const int MostRetries = 200; // about two seconds of waiting for the leave

static int SizeOwed = 0;
static int Retries = 0;
static int TimerArmed = 0;

WindowSizeStep NextWindowSizeStep(int fullScreen, int width, int height, int size) {
    if (fullScreen) return WindowSizeStep::Wait;
    if (width == size && height == size) return WindowSizeStep::Settled;
    return WindowSizeStep::Request;
}

int WindowedSizeAt(uint32_t scale) {
    return WindowedSize * int(scale);
}

bool WindowedSizeOwed() {
    return SizeOwed != 0;
}

// Waits for the leave to take effect, then asks once more: freeglut has sent
// its restore by then, so this request is the last word. Asking only once
// keeps a size the viewer gives the window by hand right afterwards.
static void PayWindowedSize(int) {
    TimerArmed = 0;
    if (!SizeOwed) return;
    int size = WindowedSizeAt(ScreenScale);
    WindowSizeStep step = NextWindowSizeStep(glutGet(GLUT_FULL_SCREEN), glutGet(GLUT_WINDOW_WIDTH),
                                             glutGet(GLUT_WINDOW_HEIGHT), size);
    if (step == WindowSizeStep::Wait && ++Retries <= MostRetries) {
        TimerArmed = 1;
        glutTimerFunc(RetryMilliseconds, PayWindowedSize, 0);
        return;
    }
    if (step == WindowSizeStep::Request) glutReshapeWindow(size, size);
    SizeOwed = 0;
}

void ApplyWindowMode() {
    if (AppFullScreen == 1) {
        SizeOwed = 0;
        glutFullScreen();
        return;
    }
    glutReshapeWindow(WindowedSizeAt(ScreenScale), WindowedSizeAt(ScreenScale));
    SizeOwed = 1;
    Retries = 0;
    if (!TimerArmed) {
        TimerArmed = 1;
        glutTimerFunc(0, PayWindowedSize, 0);
    }
}
