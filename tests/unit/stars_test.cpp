// Star generation without GL: where the stars fall, their tints, and how
// many draws they take.
#include <algorithm>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

#include "fixtures.h"

#include "animation/animation.h"
#include "scene/scene.h"

namespace {

bool Outside(const Star& s, double bound) {
    return std::fabs(s.x) >= bound || std::fabs(s.y) >= bound || std::fabs(s.z) >= bound;
}

} // namespace

// The shell needs room between the inner cube (b + 0.01) and the outer half-size.
TEST(StarShell, HoldsOnlyWithRoomLeft) {
    struct Case {
        float a, b;
        bool holds;
    } cases[] = {
        {2.0f, 0.5f, true},  {0.52f, 0.5f, true}, {0.51f, 0.5f, false}, {0.5f, 0.5f, false},
        {1.0f, 2.0f, false}, {0.0f, 0.0f, false}, {1.0f, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StarShellHolds(c.a, c.b), c.holds) << c.a << " " << c.b;
}

// The first star is accepted at once from these seeds; its draws come in the
// order x, y, z, tint choice, blue, green, red. Seed 0 picks the wide tint
// range, seed 1 the pale one.
TEST(StarGeneration, DrawOrderOfOneStar) {
    struct Case {
        uint32_t seed;
        bool wide;
    } cases[] = {{0, true}, {1, false}};
    auto unit = [](int n) { return n / 32768.0; };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        int d[7];
        for (int& n : d)
            n = RandomDraw();
        SeedRandom(c.seed);
        Star star = GenerateStar(2.0f, 0.5f);
        EXPECT_DOUBLE_EQ(star.x, unit(d[0]) * 4.0 - 2.0) << c.seed;
        EXPECT_DOUBLE_EQ(star.y, unit(d[1]) * 4.0 - 2.0) << c.seed;
        EXPECT_DOUBLE_EQ(star.z, unit(d[2]) * 4.0 - 2.0) << c.seed;
        ASSERT_EQ(unit(d[3]) < 0.1, c.wide) << c.seed;
        double base = c.wide ? 0.3 : 0.5, range = c.wide ? 0.5 : 0.3;
        EXPECT_EQ(star.blue, float(base + unit(d[4]) * range)) << c.seed;
        EXPECT_EQ(star.green, float(base + unit(d[5]) * range)) << c.seed;
        EXPECT_EQ(star.red, float(base + unit(d[6]) * range)) << c.seed;
    }
}

// What Build(1000, 2, 0.5) generates from the start-up seed: every star
// outside the inner cube and inside [-2, 2), channels in [0.3, 0.8), about one
// in ten from the wider range; seven draws a star plus three per rejection.
TEST(StarGeneration, ThousandStarsFromStartupSeed) {
    std::vector<Star> stars;
    int draws = DrawsTaken(0, [&] {
        for (int n = 0; n < 1000; n++)
            stars.push_back(GenerateStar(2.0f, 0.5f));
    });
    int belowPale = 0;
    for (const Star& s : stars) {
        EXPECT_TRUE(Outside(s, 0.51)) << s.x << " " << s.y << " " << s.z;
        for (double c : {s.x, s.y, s.z}) {
            EXPECT_GE(c, -2.0);
            EXPECT_LT(c, 2.0);
        }
        for (float c : {s.red, s.green, s.blue}) {
            EXPECT_GE(c, 0.3f);
            EXPECT_LT(c, 0.8f);
        }
        belowPale += std::min({s.red, s.green, s.blue}) < 0.5f;
    }
    // A wide-range star falls below 0.5 in some channel with chance 1 - 0.6^3,
    // so about 78 of 1000 are expected.
    EXPECT_GT(belowPale, 45);
    EXPECT_LT(belowPale, 115);

    ASSERT_GE(draws, 7000);
    EXPECT_EQ((draws - 7000) % 3, 0);
    int rejections = (draws - 7000) / 3;
    EXPECT_LT(rejections, 50); // about 1.7 % of the candidates
}

// A thick inner cube rejects often: each rejected candidate costs three
// draws, and no star lands inside.
TEST(StarGeneration, RejectionsCostThreeDrawsEach) {
    const float a = 2.0f, b = 1.5f;
    std::vector<Star> stars;
    int draws = DrawsTaken(9, [&] {
        for (int n = 0; n < 200; n++)
            stars.push_back(GenerateStar(a, b));
    });
    for (const Star& s : stars)
        EXPECT_TRUE(Outside(s, 1.51));
    ASSERT_GE(draws, 7 * 200);
    EXPECT_EQ((draws - 7 * 200) % 3, 0);
    // About 43 % of the candidates fall inside: some 150 rejections.
    int rejections = (draws - 7 * 200) / 3;
    EXPECT_GT(rejections, 80);
    EXPECT_LT(rejections, 250);
}

// The narrowest shell that still holds ends its search.
TEST(StarGeneration, ThinShellStillTerminates) {
    SeedRandom(1);
    for (int n = 0; n < 20; n++) {
        Star s = GenerateStar(0.52f, 0.5f);
        EXPECT_TRUE(Outside(s, 0.51));
    }
}
