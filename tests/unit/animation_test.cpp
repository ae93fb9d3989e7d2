// The random generator and the oscillator bank, without GL.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "fixtures.h"

#include "animation/animation.h"
#include "controls/controls.h"

namespace {

SceneSettings& Defaults() {
    static SceneSettings settings;
    settings.rotateSpeed = settings.movementSpeed = settings.mainSpeed = 1.0f;
    settings.lightRotateSpeed = 1.0f;
    return settings;
}

void ClearBank() {
    Oscillators = OscillatorBank{};
}

} // namespace

// A wrong multiplier, increment, shift or mask changes the known sequence.
TEST(Random, SequenceAfterSeedZero) {
    SeedRandom(0);
    EXPECT_EQ(RandomDraw(), 38);
    EXPECT_EQ(RandomDraw(), 7719);
    EXPECT_EQ(RandomDraw(), 21238);
}

TEST(Random, SeedRestartsTheSequence) {
    SeedRandom(12345);
    int a = RandomDraw(), b = RandomDraw();
    SeedRandom(12345);
    EXPECT_EQ(RandomDraw(), a);
    EXPECT_EQ(RandomDraw(), b);
}

// Frand must stay in [0, x): dividing by 32767 instead of 32768 would reach x.
TEST(Random, FrandRangeAndOneDrawPerCall) {
    SeedRandom(7);
    double lowest = 1, highest = 0;
    for (int i = 0; i < 200000; i++) {
        double v = Frand(1.0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 0.0);
    EXPECT_EQ(highest, 32767.0 / 32768.0);

    SeedRandom(0);
    EXPECT_EQ(Frand(0.0), 0.0);
    EXPECT_EQ(RandomDraw(), 7719); // Frand(0) still took the first draw
    SeedRandom(0);
    EXPECT_DOUBLE_EQ(Frand(2.0), 38 / 32768.0 * 2.0);
}

TEST(Oscillators, RandomizeFillsSlotsOneToCountWithTwoDrawsEach) {
    ClearBank();
    Oscillators.phase[0] = 5;
    Oscillators.speed[0] = 0.5;
    Oscillators.approaching[7] = 1;
    SeedRandom(0);
    RandomizeOscillators(60);
    EXPECT_EQ(Oscillators.phase[0], 5);
    EXPECT_EQ(Oscillators.speed[0], 0.5);
    SeedRandom(0);
    for (int i = 1; i < 60; i++) {
        double phase = Frand(3.141592654);
        double target = Frand(0.02) + 0.02;
        EXPECT_EQ(Oscillators.phase[i], phase) << i;
        EXPECT_EQ(Oscillators.target[i], target) << i;
        EXPECT_EQ(Oscillators.speed[i], target) << i;
        EXPECT_EQ(Oscillators.approaching[i], 0) << i;
    }
    for (int i = 60; i < OscillatorCapacity; i++)
        EXPECT_EQ(Oscillators.phase[i], 0) << i;
}

// Frame step 0: no flip or new target, speeds still relax or decay once,
// phases stand still, and every slot takes exactly two draws.
TEST(Oscillators, StepWithZeroFrameStep) {
    ClearBank();
    SeedRandom(3);
    RandomizeOscillators(60);
    Oscillators.approaching[5] = 1;
    Oscillators.target[5] = -0.03;
    OscillatorBank before = Oscillators;
    EXPECT_EQ(DrawsTaken(99, [] { StepOscillators(60, 0.0f, SpeedsOf(Defaults())); }), 120);
    SeedRandom(99);
    Oscillators = before;
    StepOscillators(60, 0.0f, SpeedsOf(Defaults()));
    for (int i = 0; i < 60; i++) {
        EXPECT_EQ(Oscillators.phase[i], before.phase[i]) << i;
        EXPECT_EQ(Oscillators.approaching[i], before.approaching[i]) << i;
        EXPECT_EQ(Oscillators.target[i], before.target[i]) << i;
    }
    EXPECT_EQ(Oscillators.speed[4], before.speed[4] * 0.999);
    EXPECT_EQ(Oscillators.speed[5], before.speed[5] + (-0.03 - before.speed[5]) * 0.001);
}

// A negative frame step never flips or retargets and turns the phases backwards.
TEST(Oscillators, NegativeFrameStepRunsPhasesBackwards) {
    ClearBank();
    SeedRandom(3);
    RandomizeOscillators(60);
    OscillatorBank before = Oscillators;
    StepOscillators(60, -0.5f, SpeedsOf(Defaults()));
    for (int i = 1; i < 60; i++) {
        EXPECT_LT(Oscillators.phase[i], before.phase[i]) << i;
        EXPECT_EQ(Oscillators.approaching[i], 0) << i;
        EXPECT_EQ(Oscillators.target[i], before.target[i]) << i;
    }
}

// Each group follows its own speed factor; slots 1..3 with 57.3, slot 0
// with the frame step alone.
TEST(Oscillators, SpeedGroups) {
    SceneSettings settings;
    settings.rotateSpeed = 2.0f;
    settings.movementSpeed = 3.0f;
    settings.mainSpeed = 5.0f;
    settings.lightRotateSpeed = 7.0f;
    struct Case {
        int slot;
        double factor;
    } cases[] = {{1, 2.0 * 57.3}, {3, 2.0 * 57.3}, {4, 3.0},  {6, 3.0},
                 {7, 5.0},        {49, 5.0},       {50, 7.0}, {59, 7.0}};
    ClearBank();
    for (int i = 0; i < 60; i++)
        Oscillators.speed[i] = 0.03;
    // A step so small that no flip or new target can happen with this seed's draws.
    const float step = 1e-6f;
    SeedRandom(1);
    StepOscillators(60, step, SpeedsOf(settings));
    for (const Case& c : cases) {
        double speed = 0.03 * 0.999;
        double expected =
            c.slot <= 3 ? 2.0 * speed * double(step) * 57.3 : c.factor * speed * double(step);
        EXPECT_DOUBLE_EQ(Oscillators.phase[c.slot], expected) << c.slot;
    }
    EXPECT_DOUBLE_EQ(Oscillators.phase[0], double(step) * 5.0);
}

// With a frame step of 10 s every draw below 1.0 fires: each slot flips and
// takes a new target, four draws per slot, and the sign follows the fourth
// draw (below 0.45 positive).
TEST(Oscillators, FlipAndNewTargetDraws) {
    ClearBank();
    SeedRandom(11);
    StepOscillators(60, 10.0f, SpeedsOf(Defaults()));
    SeedRandom(11);
    for (int i = 0; i < 60; i++) {
        Frand(1.0);
        Frand(1.0);
        double magnitude = Frand(0.02) + 0.02;
        double sign = Frand(1.0) < 0.45 ? 1 : -1;
        EXPECT_EQ(Oscillators.approaching[i], 1) << i;
        EXPECT_EQ(Oscillators.target[i], sign * magnitude) << i;
        EXPECT_EQ(Oscillators.speed[i], sign * magnitude * 0.001) << i;
    }
    EXPECT_EQ(DrawsTaken(11,
                         [] {
                             ClearBank();
                             StepOscillators(60, 10.0f, SpeedsOf(Defaults()));
                         }),
              240);
}

// Over many new targets about 45 % come out positive.
TEST(Oscillators, NewTargetsArePositiveAboutFortyFivePercent) {
    int positive = 0, total = 0;
    SeedRandom(5);
    for (int round = 0; round < 200; round++) {
        StepOscillators(60, 10.0f, SpeedsOf(Defaults()));
        for (int i = 0; i < 60; i++, total++)
            positive += Oscillators.target[i] > 0;
    }
    EXPECT_NEAR(double(positive) / total, 0.45, 0.02);
}

TEST(Oscillators, OscillateRange) {
    ClearBank();
    for (int i = 0; i < 60; i++)
        Oscillators.phase[i] = i * 0.37;
    for (int i = 0; i < 60; i++) {
        double v = Oscillate(i, 8, 1, 0);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        double angle = Oscillate(i, 0.01, 720, -360);
        EXPECT_GE(angle, -360.0);
        EXPECT_LE(angle, 360.0);
    }
    Oscillators.phase[2] = 1.0;
    EXPECT_DOUBLE_EQ(Oscillate(2, 0.5, 4, -1), (std::sin(0.5) * 0.5 + 0.5) * 4 - 1);
    EXPECT_DOUBLE_EQ(Oscillate(2, 0, 10, 3), 8.0);
}
