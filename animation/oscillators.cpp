// The oscillator bank: 99 slots of drifting phase. Each speed either relaxes
// toward a random target of either sign or decays toward standstill, and the
// two states flip at random, so the motion never settles into a period.
#include <cmath>

#include "animation/animation.h"

OscillatorBank Oscillators;

// A little above pi: the initial phases spread over half a turn.
static const double PhaseSpread = 3.141592654;
// Chance per second of a flip, and separately of a new target.
static const double ChangeRate = 0.1;
// New targets are positive with this probability (not one half).
static const double PositiveTargetChance = 0.45;
static const double TargetBase = 0.02;  // target magnitudes lie in [0.02, 0.04)
static const double Relaxation = 0.001; // per call, whatever the frame step
static const double Decay = 0.999;
// The star field's slots are read as degrees: roughly degrees per radian,
// deliberately the rounded 57.3 rather than 180/pi.
static const double StarTurnScale = 57.3;

void RandomizeOscillators(int count) {
    for (int i = 1; i < count; i++) {
        Oscillators.phase[i] = Frand(PhaseSpread);
        Oscillators.target[i] = Frand(TargetBase) + TargetBase;
        Oscillators.speed[i] = Oscillators.target[i];
        Oscillators.approaching[i] = 0;
    }
}

void StepOscillators(int count, float frameStep, const OscillatorSpeeds& speeds) {
    const double step = frameStep;
    for (int i = 0; i < count; i++) {
        if (Frand(1.0) < ChangeRate * step)
            Oscillators.approaching[i] = Oscillators.approaching[i] == 0 ? 1 : 0;
        if (Frand(1.0) < ChangeRate * step) {
            double magnitude = Frand(TargetBase) + TargetBase;
            Oscillators.target[i] = Frand(1.0) < PositiveTargetChance ? magnitude : -magnitude;
        }
        double& speed = Oscillators.speed[i];
        if (Oscillators.approaching[i] != 0)
            speed = speed + (Oscillators.target[i] - speed) * Relaxation;
        else
            speed = speed * Decay;

        // Each slot group follows its own speed key.
        double increment;
        if (i == 0)
            increment = step * speeds.mainSpeed; // slot 0 ignores its speed
        else if (i <= 3)
            increment = speeds.rotateSpeed * speed * step * StarTurnScale;
        else if (i <= 6)
            increment = speeds.movementSpeed * speed * step;
        else if (i <= 49)
            increment = speeds.mainSpeed * speed * step;
        else
            increment = speeds.lightRotateSpeed * speed * step;
        Oscillators.phase[i] += increment;
    }
}

double Oscillate(int index, double frequency, double amplitude, double offset) {
    double v = sin(frequency * Oscillators.phase[index]);
    return (v * 0.5 + 0.5) * amplitude + offset;
}
