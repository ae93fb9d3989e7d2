// Costs of the scene's pure computations: the sheet's wave heights (every
// frame) and the star generation (once at start-up). No GL context needed.
#include <cmath>
#include <benchmark/benchmark.h>

#include "animation/animation.h"
#include "scene/scene.h"

// Every frame: 62 sines and 961 stores into the static grid.
static void BM_ComputeSheetHeights(benchmark::State& state) {
    InitSheetGrid();
    double p = 7.5;
    for (auto _ : state) {
        p += 0.001; // a moving bank, as in a real frame
        ComputeSheetHeights(p, 10.0, 0.875, 1.2, 0.6f);
        benchmark::DoNotOptimize(SheetGrid[17][23].z);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeSheetHeights);

// The same heights with a sine per vertex, for comparison with the split into
// row and column terms.
static void BM_SheetHeightsPerVertex(benchmark::State& state) {
    double p = 7.5;
    for (auto _ : state) {
        p += 0.001;
        for (int i = 0; i < SheetSide; i++)
            for (int j = 0; j < SheetSide; j++)
                SheetGrid[i][j].z = float((std::sin(((j - 14) + 10.0) * 0.4 * 1.2) +
                                           std::sin(((i - 14) + p) * 0.4 * 0.875)) *
                                          0.08 * 0.6f);
        benchmark::DoNotOptimize(SheetGrid[17][23].z);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SheetHeightsPerVertex);

// The start-up field: 1,000 stars in the shell between 0.51 and 2.
static void BM_GenerateThousandStars(benchmark::State& state) {
    SeedRandom(0);
    for (auto _ : state) {
        for (int n = 0; n < 1000; n++) {
            Star star = GenerateStar(2.0f, 0.5f);
            benchmark::DoNotOptimize(star);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GenerateThousandStars);

// A thick inner cube, where more than four candidates in ten are rejected.
static void BM_GenerateStarThickShell(benchmark::State& state) {
    SeedRandom(0);
    for (auto _ : state) {
        Star star = GenerateStar(2.0f, 1.5f);
        benchmark::DoNotOptimize(star);
    }
}
BENCHMARK(BM_GenerateStarThickShell);

// The viewport rows, every frame.
static void BM_ComputeLetterbox(benchmark::State& state) {
    uint32_t height = 768;
    for (auto _ : state) {
        benchmark::DoNotOptimize(height);
        LetterboxRows rows = ComputeLetterbox(6, height);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ComputeLetterbox);
