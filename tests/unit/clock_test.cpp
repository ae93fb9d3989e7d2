// The frame clock's arithmetic as a function of counter values and frequency.
#include <gtest/gtest.h>

#include "app/app.h"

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
