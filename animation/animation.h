// Animation: the one 15-bit pseudo-random generator behind all chance, and the
// bank of drifting oscillators that drives every moving quantity.
#pragma once

#include <cstdint>

class SceneSettings;

void SeedRandom(uint32_t seed);
int RandomDraw();       // 0..32767
double Frand(double x); // uniform in [0, x); one draw per call

constexpr int OscillatorCapacity = 99;

struct OscillatorBank {
    double phase[OscillatorCapacity];
    double speed[OscillatorCapacity];
    double target[OscillatorCapacity];
    int approaching[OscillatorCapacity];
};
extern OscillatorBank Oscillators;

void RandomizeOscillators(int count);
void StepOscillators(int count, float frameStep, const SceneSettings& settings);
double Oscillate(int index, double frequency, double amplitude, double offset);
