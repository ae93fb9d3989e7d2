// Steady frames of the real program for a profiler: the program's start-up,
// then frames 16 ms apart with callgrind's instrumentation on only around the
// measured ones, so shader compiles and start-up stay out of the counts.
//   valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes
//            bench/frame_profile [frames] [keys]
// keys are handed to the program's own key callback before the frames, e.g.
// "ut" (no stars, no textures) or "c?" (frame-rate readout and help page).
// Runs from the folder that holds the pictures, on the X server of $DISPLAY.
#include <cstdio>  // printf
#include <cstdlib> // atoi
#include <GL/freeglut.h>

#include "controls/controls.h"
#include "shell/shell.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

static const uint32_t StartMs = 10000; // past the title caption
static const uint32_t FrameMs = 16;
static const uint32_t MessageMs = 3500; // a key's message has expired by then
static const int SettleFrames = 20;     // the driver compiles what the frame needs

static uint32_t Clock = StartMs;

static void RunFrames(int frames) {
    for (int n = 0; n < frames; n++) {
        FrameClock = Clock += FrameMs;
        DrawFrame();
        glutSwapBuffers();
    }
}

int main(int argc, char** argv) {
    PreInit();
    StartShell(&argc, argv);
    Init();
    for (int n = 0; n < 100; n++) // full screen takes effect
        glutMainLoopEvent();
    int frames = argc > 1 ? atoi(argv[1]) : 100;
    FrameClock = Clock;
    for (const char* key = argc > 2 ? argv[2] : ""; *key; key++)
        OnKeyboard(static_cast<unsigned char>(*key), 0, 0);
    Clock += MessageMs;
    RunFrames(SettleFrames);

    CALLGRIND_START_INSTRUMENTATION;
    RunFrames(frames);
    glFinish();
    CALLGRIND_STOP_INSTRUMENTATION;
    printf("%d frames at %ux%u\n", frames, WindowWidth, WindowHeight);
    return 0;
}
