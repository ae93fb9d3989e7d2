// The whole frame on a real context: DrawFrame with its swap, in a full-screen
// window on the X server of $DISPLAY, and the heap allocations it makes (all
// libraries counted, the GL driver included). Skipped without a display.
#include <cstdlib>
#include <unistd.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include "controls/controls.h"
#include "shell/shell.h"

extern "C" void* __libc_malloc(size_t size);
static long Allocations = 0;

// Counts every malloc in the process; the benchmark reads the difference.
extern "C" void* malloc(size_t size) {
    Allocations++;
    return __libc_malloc(size);
}

static bool OpenProgramWindow() {
    static int state = 0; // 0 not tried, 1 open, -1 failed
    if (state != 0) return state == 1;
    state = -1;
    if (!std::getenv("DISPLAY") || chdir(ONDREL_ASSETS) != 0) return false;
    int argc = 1;
    char name[] = "frame_bench";
    char* argv[] = {name, nullptr};
    StartShell(&argc, argv);
    if (!Init()) return false;
    for (int i = 0; i < 100; i++) // let full screen take effect; frames run meanwhile
        glutMainLoopEvent();
    state = 1;
    return true;
}

static void BM_Frame(benchmark::State& state) {
    if (!OpenProgramWindow()) {
        state.SkipWithError("no display");
        return;
    }
    Settings.textures = int(state.range(0));
    uint32_t clock = 10000; // past the title caption
    long allocations = 0;
    for (auto _ : state) {
        clock += 16;
        FrameClock = clock;
        long before = Allocations;
        DrawFrame();
        allocations += Allocations - before;
        glutSwapBuffers();
        glFinish();
    }
    state.counters["mallocs/frame"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["pixels"] = double(WindowWidth) * WindowHeight;
}
BENCHMARK(BM_Frame)->ArgName("textures")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
