// The shell's arithmetic: the frame clock as a function of counter values and
// frequency, the clock standing still while the window is hidden, and the
// frame step and caption alpha derived from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>   // exit
#include <iterator>  // size
#include <GL/glut.h> // the window statuses

#include "app/app.h"
#include "controls/controls.h" // FadeLevel

TEST(FrameClock, MillisecondsFromCounter) {
    struct Case {
        int64_t counter, start, frequency;
        uint32_t expected;
    } cases[] = {
        {0, 0, 1000000000, 0},
        {999999, 0, 1000000000, 0}, // truncates, does not round
        {1000000, 0, 1000000000, 1},
        {5000123456, 123456, 1000000000, 5000}, // relative to the start sample
        {2999, 1000, 1000, 1999},               // a 1 kHz counter
        {3579545 * 2, 0, 3579545, 2000},        // an odd frequency
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClockAt(c.counter, c.start, c.frequency), c.expected) << c.counter;
}

// The 64-bit product holds for months; the result wraps modulo 2^32 ms.
TEST(FrameClock, WrapsAfterFortyNineDaysWithoutOverflow) {
    const int64_t ns = 1000000000;
    const int64_t wrapMs = int64_t(1) << 32;
    EXPECT_EQ(FrameClockAt(wrapMs / 1000 * ns, 0, ns), uint32_t(wrapMs / 1000 * 1000));
    EXPECT_EQ(FrameClockAt((wrapMs + 1500) * 1000000, 0, ns), 1500u);
    // 90 days at 1 GHz: 7.8e15 counts, times 1000 still below 2^63.
    int64_t days90 = int64_t(90) * 86400 * ns;
    EXPECT_EQ(FrameClockAt(days90 + 42, 42, ns), uint32_t(int64_t(90) * 86400 * 1000 % wrapMs));
}

// Past 2^63 / 1000 counts the product (counter - start) x 1000 no longer fits in
// 64 bits; a clock formed that way jumps after about 106.7 days at 1 GHz. The
// expected values divide by the counts per millisecond, which these frequencies have.
TEST(FrameClock, HoldsPastTheProductsRangeForEveryFrequency) {
    const int64_t productLimit = INT64_MAX / 1000; // the last counter the product holds
    const int64_t maxMs = int64_t(UINT32_MAX);
    struct Case {
        int64_t counter, start, frequency;
        uint32_t expected;
    } cases[] = {
        {productLimit, 0, 1000000000, uint32_t(productLimit / 1000000)},
        {productLimit + 1, 0, 1000000000, uint32_t((productLimit + 1) / 1000000)},
        {productLimit + 999999, 0, 1000000000, uint32_t((productLimit + 999999) / 1000000)},
        {INT64_MAX, 0, 1000000000, uint32_t(INT64_MAX / 1000000)},
        {INT64_MAX, 1000000, 1000000000, uint32_t(INT64_MAX / 1000000 - 1)},
        {productLimit * 3, 0, 10000000, uint32_t(productLimit * 3 / 10000)},
        {INT64_MAX, 0, 1000, uint32_t(INT64_MAX)},
        {(maxMs + 1) * 1000000, 0, 1000000000, 0},             // 2^32 ms: the described wrap
        {maxMs * 1000000 + 999999, 0, 1000000000, UINT32_MAX}, // the last millisecond before it
        {(maxMs + 1) * 10000 + 25000, 0, 10000000, 2},
        {(maxMs + 1) + 7, 0, 1000, 7},
        {INT64_MAX, INT64_MIN, 1000, UINT32_MAX}, // a span wider than 2^63
        {INT64_MAX - 1, 0, INT64_MAX, 999},       // a frequency whose x 1000 overflows
        {INT64_MAX / 2, 0, INT64_MAX, 499},
        {0, 1500000, 1000000000, UINT32_MAX}, // backwards: -1 ms, toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClockAt(c.counter, c.start, c.frequency), c.expected)
            << c.counter << " - " << c.start << " at " << c.frequency;
}

// Wherever the product fits, the result is the plain formula's, remainders and
// odd frequencies included.
TEST(FrameClock, EqualsTheProductFormulaWhereItFits) {
    const int64_t frequencies[] = {1000, 1001, 3579545, 10000000, 1000000000, 2400000001};
    uint64_t state = 88172645463325252u;
    for (int64_t frequency : frequencies) {
        for (int i = 0; i < 2000; ++i) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            int64_t elapsed = int64_t(state % uint64_t(INT64_MAX / 1000));
            int64_t start = int64_t(state >> 40) - (int64_t(1) << 23);
            ASSERT_EQ(FrameClockAt(start + elapsed, start, frequency),
                      uint32_t(elapsed * 1000 / frequency))
                << elapsed << " at " << frequency;
        }
    }
}

TEST(FrameStep, LongStepsBecomeAFixedStandIn) {
    EXPECT_FLOAT_EQ(NextFrameStep(1.016, 1.0), 0.016f);
    EXPECT_FLOAT_EQ(NextFrameStep(1.099, 1.0), float(1.099 - 1.0));
    EXPECT_FLOAT_EQ(NextFrameStep(1.2, 1.0), 0.05f);
    EXPECT_FLOAT_EQ(NextFrameStep(3.0, 0.0), 0.05f);  // the first frame after a slow Init
    EXPECT_LT(NextFrameStep(0.001, 4294967.0), 0.0f); // after the wrap: negative, kept
}

TEST(TitleCaption, AlphaFallsFromOneToZeroFastestAtFirst) {
    EXPECT_FLOAT_EQ(TitleCaptionAlpha(0.0f), 1.0f);
    EXPECT_NEAR(TitleCaptionAlpha(6.0f), 0.0f, 1e-7);
    EXPECT_NEAR(TitleCaptionAlpha(1.5f), 0.5f, 1e-7);
    EXPECT_GT(1.0f - TitleCaptionAlpha(1.0f), TitleCaptionAlpha(1.0f) - TitleCaptionAlpha(2.0f));
    EXPECT_LE(TitleCaptionAlpha(4.86f), 0.1f + 1e-3f);
}

// ---- While the window is hidden ----------------------------------------------

// Hidden from hiddenAt to shownAt, the clock goes on from where it stood: a
// counter d past shownAt reads as d past hiddenAt did. A fault here makes the
// motion leap (or run backwards) when the window is seen again.
TEST(HiddenClock, StandsStillWhileHidden) {
    const int64_t ns = 1000000000;
    struct Case {
        int64_t start, hiddenAt, shownAt, frequency;
    } cases[] = {
        {0, 5 * ns, 65 * ns, ns},                                    // a minute minimised
        {123456, 2000, 2000, 1000},                                  // shown at once: nothing moves
        {7 * ns, 9 * ns, 9 * ns + 1, ns},                            // one count
        {0, int64_t(3579545) * 4, int64_t(3579545) * 3600, 3579545}, // an hour, an odd frequency
        {INT64_MAX / 2, INT64_MAX / 2 + 10 * ns, INT64_MAX - 5 * ns, ns}, // the counter's top
        {-50 * ns, -20 * ns, 30 * ns, ns}, // a counter that started below 0
    };
    for (const Case& c : cases) {
        int64_t start = StartAfterHidden(c.start, c.hiddenAt, c.shownAt);
        for (int64_t after : {int64_t(0), c.frequency / 60, c.frequency * 3}) {
            int64_t seen = int64_t(uint64_t(c.shownAt) + uint64_t(after));
            int64_t before = int64_t(uint64_t(c.hiddenAt) + uint64_t(after));
            EXPECT_EQ(FrameClockAt(seen, start, c.frequency),
                      FrameClockAt(before, c.start, c.frequency))
                << c.hiddenAt << " to " << c.shownAt << ", " << after << " after";
        }
    }
}

// A run at 60 frames a second, hidden three times (the last for a whole day):
// the frame after each return steps as the frames before it, so the motion
// neither jumps nor falls back on the stall's stand-in step, and the clock
// counts only the time the window was seen.
TEST(HiddenClock, TheFirstFrameBackStepsAsAnOrdinaryFrame) {
    const int64_t frequency = 10000000, frame = frequency / 60;
    const int64_t hidden[][2] = {{100, 30 * frequency},
                                 {250, 2 * frequency},
                                 {400, 86400 * frequency}}; // after frame n, for so long
    int64_t start = 0, counter = 0, seenCounts = 0;
    double last = 0;
    size_t next = 0;
    for (int n = 1; n <= 500; ++n) {
        counter += frame;
        seenCounts += frame;
        double now = FrameClockAt(counter, start, frequency) * 0.001;
        float step = NextFrameStep(now, last);
        EXPECT_NEAR(step, 1.0 / 60, 0.0011) << "frame " << n;
        last = now;
        if (next < std::size(hidden) && n == hidden[next][0]) {
            int64_t hiddenAt = counter + frame / 3; // between two frames
            counter = hiddenAt + hidden[next][1];
            start = StartAfterHidden(start, hiddenAt, counter);
            counter -= frame / 3;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(hidden));
    EXPECT_EQ(FrameClockAt(counter, start, frequency), uint32_t(seenCounts * 1000 / frequency));
}

TEST(HiddenClock, RealSecondsPassWhileHidden) {
    EXPECT_DOUBLE_EQ(CounterSeconds(1000, 1100, 1000), 0.1);
    EXPECT_DOUBLE_EQ(CounterSeconds(0, 1800000000, 1000000000), 1.8);
    EXPECT_DOUBLE_EQ(CounterSeconds(INT64_MAX, INT64_MIN + 99, 100), 1.0); // across the wrap
}

// The statuses freeglut reports: minimised and fully covered hide the window;
// shown again, whole or in part, it draws.
TEST(HiddenClock, HiddenAndFullyCoveredAreHidden) {
    EXPECT_TRUE(StatusHidesWindow(GLUT_HIDDEN));
    EXPECT_TRUE(StatusHidesWindow(GLUT_FULLY_COVERED));
    EXPECT_FALSE(StatusHidesWindow(GLUT_FULLY_RETAINED));
    EXPECT_FALSE(StatusHidesWindow(GLUT_PARTIALLY_RETAINED));
}

// The exit countdown falls by the real time handed over while hidden, so
// Escape still ends the run about 1.8 s later with no frame drawn: 17 ticks of
// 0.1 s leave it running, the 18th ends it with status 0. Without Escape the
// hidden time changes nothing.
TEST(HiddenClockDeathTest, EscapeEndsTheRunOnTimeWhileHidden) {
#ifdef _WIN32
    // A death test starts the test program again as a child; under Wine the
    // child's exit ends the whole run. The countdown is the same code here.
    GTEST_SKIP() << "death tests run on Linux";
#endif
    FadeLevel = 1.0f;
    for (int tick = 0; tick < 100; ++tick)
        PassHiddenTime(0.1f);
    EXPECT_EQ(FadeLevel, 1.0f);
    auto tick = [](int ticks) {
        FadeLevel = 0.999f; // as Escape sets it
        for (int i = 0; i < ticks; ++i)
            PassHiddenTime(0.1f);
        std::exit(3); // still running
    };
    EXPECT_EXIT(tick(17), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(tick(18), testing::ExitedWithCode(0), "");
    FadeLevel = 1.0f;
}
