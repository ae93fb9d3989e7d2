// The sheet's grid, wave heights, texture coordinates and picture cycling, without GL.
#include <algorithm>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

#include "fixtures.h"

#include "animation/animation.h"
#include "controls/controls.h"
#include "scene/scene.h"

namespace {

const double HalfPi = 1.57079632679489661923;

// A frequency factor that makes the wave turn a quarter circle per cell.
const double QuarterTurn = HalfPi / 0.4;

double MaxAbsHeight() {
    double most = 0;
    for (auto& column : SheetGrid)
        for (const SheetVertex& vertex : column)
            most = std::max(most, double(std::fabs(vertex.z)));
    return most;
}

} // namespace

// Offset 14 (not 15), the first index along x, cell 0.05.
TEST(SheetGrid, CornersAndCentre) {
    InitSheetGrid();
    struct Case {
        int i, j;
        float x, y;
    } cases[] = {
        {0, 0, -0.70f, -0.70f}, {14, 14, 0.0f, 0.0f},   {30, 30, 0.80f, 0.80f},
        {30, 0, 0.80f, -0.70f}, {0, 30, -0.70f, 0.80f}, {15, 15, 0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SheetGrid[c.i][c.j].x, c.x) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(SheetGrid[c.i][c.j].y, c.y) << c.i << "," << c.j;
        EXPECT_EQ(SheetGrid[c.i][c.j].z, 0.0f) << c.i << "," << c.j;
    }
}

// No bump size, or both frequency factors at 0: a flat sheet whatever the shifts.
TEST(SheetHeights, FlatWithoutBumpOrFrequency) {
    struct Case {
        double p, q, u, v;
        float arrowY;
    } cases[] = {
        {7.3, 12.1, 1.2, 0.9, 0.0f},
        {0, 0, 1.75, 1.75, 0.0f},
        {15, 20, 0, 0, 0.6f},
        {3.3, 4.4, 0, 0, 50.0f},
    };
    for (const Case& c : cases) {
        ComputeSheetHeights(c.p, c.q, c.u, c.v, c.arrowY);
        EXPECT_EQ(MaxAbsHeight(), 0.0) << c.p << " " << c.q << " " << c.arrowY;
    }
}

// Each wave on its own, a quarter turn per cell: zero at grid index 14 minus
// the shift, crest one cell later. Catches offset 15, a swapped index, or P
// and Q (U and V) used for the wrong wave.
TEST(SheetHeights, EachWaveFollowsItsIndexShiftAndFrequency) {
    const float arrowY = 1.0f;
    const double crest = 0.08;
    // Wave along i only (V = 0), shifted by P = 1 cell.
    ComputeSheetHeights(1.0, 7.0, QuarterTurn, 0.0, arrowY);
    for (int j : {0, 9, 30}) {
        EXPECT_NEAR(SheetGrid[13][j].z, 0.0, 1e-6) << j;
        EXPECT_NEAR(SheetGrid[14][j].z, crest, 1e-6) << j;
        EXPECT_NEAR(SheetGrid[15][j].z, 0.0, 1e-6) << j;
        EXPECT_NEAR(SheetGrid[16][j].z, -crest, 1e-6) << j;
    }
    // Wave along j only (U = 0), shifted by Q = 2 cells.
    ComputeSheetHeights(5.0, 2.0, 0.0, QuarterTurn, arrowY);
    for (int i : {0, 21, 30}) {
        EXPECT_NEAR(SheetGrid[i][12].z, 0.0, 1e-6) << i;
        EXPECT_NEAR(SheetGrid[i][13].z, crest, 1e-6) << i;
        EXPECT_NEAR(SheetGrid[i][15].z, -crest, 1e-6) << i;
    }
    // The bump size scales the height.
    ComputeSheetHeights(1.0, 0.0, QuarterTurn, 0.0, 2.5f);
    EXPECT_NEAR(SheetGrid[14][3].z, crest * 2.5, 1e-6);
}

// Over the whole range of the bank: the height is a row term plus a column
// term, and never more than 0.16 x arrowY.
TEST(SheetHeights, SumOfRowAndColumnTermsAndBounded) {
    const float arrowY = 0.6f;
    double most = 0;
    for (double p = 0; p <= 15; p += 2.5)
        for (double q = 0; q <= 20; q += 3.3)
            for (double u = 0; u <= 1.75; u += 0.35)
                for (double v = 0.1; v <= 1.75; v += 0.4) {
                    ComputeSheetHeights(p, q, u, v, arrowY);
                    most = std::max(most, MaxAbsHeight());
                    for (int i = 0; i < SheetSide; i += 5)
                        for (int j = 0; j < SheetSide; j += 3) {
                            double separable =
                                double(SheetGrid[i][0].z) + SheetGrid[0][j].z - SheetGrid[0][0].z;
                            EXPECT_NEAR(SheetGrid[i][j].z, separable, 1e-6);
                        }
                }
    EXPECT_LE(most, 0.16 * double(arrowY) + 1e-7);
    EXPECT_GT(most, 0.05); // the sweep does reach real waves
}

// s grows with i from 0.01 to about 0.9904; t is its mirror, 0.9904 at the
// bottom row and 0.01 at the top, so the picture stands upright.
TEST(SheetTexture, CoordinatesAtBothEnds) {
    EXPECT_EQ(SheetTexS(0), 0.01f);
    EXPECT_EQ(SheetTexT(30), 0.01f);
    EXPECT_NEAR(SheetTexS(30), 0.9904, 1e-4);
    EXPECT_NEAR(SheetTexT(0), 0.9904, 1e-4);
    EXPECT_NEAR(SheetTexS(15), 0.5002, 1e-4);
    for (int n = 0; n < SheetSide; n++) {
        EXPECT_EQ(SheetTexT(n), SheetTexS(30 - n)) << n;
        if (n > 0) {
            EXPECT_GT(SheetTexS(n), SheetTexS(n - 1)) << n;
        }
    }
}

// From 0 the wobble is -20 degrees; at the top of the range 40 sin 1 - 20.
TEST(SheetWobble, AngleRange) {
    EXPECT_DOUBLE_EQ(SheetWobbleAngle(0.0), -20.0);
    EXPECT_NEAR(SheetWobbleAngle(1.0), 13.6588, 1e-4);
}

// The next picture skips the font (entry 0) and wraps from the last.
TEST(PictureCycling, NextPictureTable) {
    struct Case {
        int current, count, next;
    } cases[] = {{1, 3, 2}, {2, 3, 1}, {5, 3, 1}, {1, 5, 2}, {3, 5, 4}, {4, 5, 1}, {1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NextPicture(c.current, c.count), c.next) << c.current << " of " << c.count;
}

// A change needs a draw below 0.05 and strictly more than 30 s since the last.
TEST(PictureCycling, ChangeDueTable) {
    struct Case {
        double r;
        float last, now;
        bool due;
    } cases[] = {
        {0.0, 0.0f, 30.5f, true},   {0.0499, 10.0f, 40.25f, true}, {0.05, 0.0f, 100.0f, false},
        {0.0, 0.0f, 30.0f, false},  {0.0, 10.0f, 40.0f, false},    {0.9, 0.0f, 100.0f, false},
        {0.01, 5.0f, 20.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureChangeDue(c.r, c.last, c.now), c.due)
            << c.r << " " << c.last << " " << c.now;
}

// First use shows picture 1 and starts the period; every frame takes one
// draw; over a long run the pictures alternate 1, 2 with more than 30 s
// between changes and never show 0 or the count.
TEST(PictureCycling, AlternatesWithOneDrawPerFrame) {
    CurrentPicture = -1;
    LastPictureChange = 0;
    NowSeconds = 2.5f;
    EXPECT_EQ(DrawsTaken(4, [] { AdvancePicture(3); }), 1);
    EXPECT_EQ(CurrentPicture, 1);
    EXPECT_EQ(LastPictureChange, 2.5f);
    EXPECT_EQ(DrawsTaken(4,
                         [] {
                             for (int n = 0; n < 50; n++)
                                 AdvancePicture(3);
                         }),
              50);

    CurrentPicture = -1;
    SeedRandom(17);
    std::vector<int> shown;
    std::vector<float> changedAt;
    for (int frame = 0; frame < 60 * 400; frame++) {
        NowSeconds = float(frame / 60.0);
        int before = CurrentPicture;
        AdvancePicture(3);
        ASSERT_TRUE(CurrentPicture == 1 || CurrentPicture == 2) << CurrentPicture;
        if (before != -1 && CurrentPicture != before) {
            shown.push_back(CurrentPicture);
            changedAt.push_back(NowSeconds);
        }
    }
    ASSERT_GE(shown.size(), 8u);
    for (size_t n = 0; n < shown.size(); n++) {
        EXPECT_EQ(shown[n], n % 2 == 0 ? 2 : 1) << n;
        float previous = n == 0 ? 0.0f : changedAt[n - 1];
        EXPECT_GT(changedAt[n] - previous, 30.0f) << n;
        EXPECT_LT(changedAt[n] - previous, 40.0f) << n; // about 20 frames after the period
    }
    CurrentPicture = -1;
}
