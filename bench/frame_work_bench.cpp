// The program's own computation in one frame, apart from the GL calls that
// use it: the oscillator step, every oscillator sample the frame reads, the
// sheet's wave heights and the glyph coordinates of a message and the
// frame-rate readout. No GL context needed.
#include <cstdio> // snprintf
#include <benchmark/benchmark.h>

#include "animation/animation.h"
#include "overlay/overlay.h"
#include "scene/scene.h"

static void GlyphLine(const char* text, float size) {
    int16_t px = 10;
    float advance = GlyphAdvance(size);
    for (const char* p = text; *p; p++) {
        GlyphCell cell;
        if (GlyphCellOf(static_cast<unsigned char>(*p), &cell)) benchmark::DoNotOptimize(cell);
        px = AdvancePen(px, advance);
    }
    benchmark::DoNotOptimize(px);
}

static void BM_OwnFrameComputation(benchmark::State& state) {
    SeedRandom(0);
    RandomizeOscillators(60);
    InitSheetGrid();
    const OscillatorSpeeds speeds{1.0f, 1.0f, 1.0f, 1.0f};
    int rate = 97;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Frand(1.0)); // the reseed draw
        StepOscillators(60, 0.016f, speeds);
        UpdateWorldAngles();
        for (int slot : {1, 2, 3})
            benchmark::DoNotOptimize(Oscillate(slot, 0.01, 720, -360));
        for (int slot : {10, 11})
            benchmark::DoNotOptimize(SheetWobbleAngle(Oscillate(slot, 30, 1, 0)));
        ComputeSheetHeights(Oscillate(30, 15, 15, 0), Oscillate(31, 20, 20, 0),
                            Oscillate(33, 15, 1.75, 0), Oscillate(34, 15, 1.75, 0), 0.6f);
        benchmark::DoNotOptimize(SheetGrid[17][23].z);
        benchmark::ClobberMemory();
        GlyphLine("Press ? key for Help Screen", 20.0f);
        char readout[TextBufferSize];
        snprintf(readout, sizeof readout, "%3d Frame/Sec", rate);
        GlyphLine(readout, 20.0f);
    }
}
BENCHMARK(BM_OwnFrameComputation)->Unit(benchmark::kMicrosecond);
