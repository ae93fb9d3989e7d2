// Animation: the one 15-bit pseudo-random generator behind all chance, and the
// bank of drifting oscillators that drives every moving quantity. Includes
// nothing else of the program: the speeds it steps with are handed down.
#pragma once

#include <cstdint>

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

// The four speed keys that scale the slot groups' phase increments; the
// caller fills them from its settings.
struct OscillatorSpeeds {
    float mainSpeed;        // slot 0 and slots 7..49
    float rotateSpeed;      // slots 1..3, the star field's turns
    float movementSpeed;    // slots 4..6
    float lightRotateSpeed; // slots 50 and up
};

void RandomizeOscillators(int count);
void StepOscillators(int count, float frameStep, const OscillatorSpeeds& speeds);
double Oscillate(int index, double frequency, double amplitude, double offset);
