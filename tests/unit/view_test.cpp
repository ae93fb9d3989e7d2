// The letterbox rows, the aspect and the world angles, without GL.
#include <cmath>
#include <gtest/gtest.h>

#include "animation/animation.h"
#include "controls/controls.h"
#include "scene/scene.h"

namespace {

// A phase at which Oscillate(slot, 8, 1, 0) gives `value` (0 or 1).
double PhaseFor(double value) {
    const double pi = 3.14159265358979323846;
    return value > 0.5 ? pi / 16 : -pi / 16;
}

} // namespace

// Each edge truncates on its own: computing top as height - bar, rounding,
// or a wrong step size shows up in the 768-row cases.
TEST(Letterbox, RowsForWindowHeightsAndSteps) {
    struct Case {
        int letterbox;
        uint32_t height;
        int bar, top, viewHeight;
    } cases[] = {
        {0, 480, 0, 480, 480},    {1, 480, 24, 456, 432},  {6, 480, 144, 336, 192},
        {1, 768, 38, 729, 691},   {6, 768, 230, 537, 307}, {0, 768, 0, 768, 768},
        {3, 1080, 162, 918, 756}, {1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LetterboxRows rows = ComputeLetterbox(c.letterbox, c.height);
        EXPECT_EQ(rows.bar, c.bar) << c.letterbox << " " << c.height;
        EXPECT_EQ(rows.top, c.top) << c.letterbox << " " << c.height;
        EXPECT_EQ(rows.height, c.viewHeight) << c.letterbox << " " << c.height;
    }
}

// The aspect uses the narrowed height, so pixels stay square; a zero height
// gives 0 (no perspective) rather than an infinity.
TEST(Letterbox, AspectUsesNarrowedHeightAndSurvivesZeroHeight) {
    EXPECT_DOUBLE_EQ(ViewAspect(640, 480), 640.0 / 480.0);
    EXPECT_DOUBLE_EQ(ViewAspect(640, ComputeLetterbox(1, 480).height), 640.0 / 432.0);
    EXPECT_DOUBLE_EQ(ViewAspect(1024, ComputeLetterbox(6, 768).height), 1024.0 / 307.0);
    double zero = ViewAspect(640, ComputeLetterbox(0, 0).height);
    EXPECT_TRUE(std::isfinite(zero));
    EXPECT_EQ(zero, 0.0);
}

// Dragging: vertical offset about X, horizontal about Y, 0.2 degree a pixel.
TEST(WorldAngles, FollowTheDrag) {
    struct Case {
        int offsetX, offsetY;
        double angleX, angleY;
    } cases[] = {{100, 50, 10, 20}, {-30, 0, 0, -6}, {0, -240, -48, 0}};
    MouseDragging = 1;
    for (const Case& c : cases) {
        MouseOffsetX = c.offsetX;
        MouseOffsetY = c.offsetY;
        UpdateWorldAngles();
        EXPECT_DOUBLE_EQ(WorldAngleX, c.angleX) << c.offsetX << "," << c.offsetY;
        EXPECT_DOUBLE_EQ(WorldAngleY, c.angleY) << c.offsetX << "," << c.offsetY;
    }
    MouseDragging = 0;
}

// Released: slot 6 drives X and slot 7 drives Y, each the sine of a value in
// [0, 1], so the angles stay within [0, sin 1] degrees whatever the bank does.
TEST(WorldAngles, FollowSlotsSixAndSevenWhenReleased) {
    MouseDragging = 0;
    MouseOffsetX = 500;
    MouseOffsetY = 500;
    Oscillators.phase[6] = PhaseFor(1);
    Oscillators.phase[7] = PhaseFor(0);
    UpdateWorldAngles();
    EXPECT_NEAR(WorldAngleX, sin(1.0), 1e-12);
    EXPECT_NEAR(WorldAngleY, 0.0, 1e-12);
    Oscillators.phase[6] = PhaseFor(0);
    Oscillators.phase[7] = PhaseFor(1);
    UpdateWorldAngles();
    EXPECT_NEAR(WorldAngleX, 0.0, 1e-12);
    EXPECT_NEAR(WorldAngleY, sin(1.0), 1e-12);

    for (double phase = -20; phase < 20; phase += 0.013) {
        Oscillators.phase[6] = phase;
        Oscillators.phase[7] = phase * 1.7;
        UpdateWorldAngles();
        EXPECT_GE(WorldAngleX, 0.0);
        EXPECT_LE(WorldAngleX, sin(1.0));
        EXPECT_GE(WorldAngleY, 0.0);
        EXPECT_LE(WorldAngleY, sin(1.0));
    }
}
