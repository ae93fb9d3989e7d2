// The shell's arithmetic: the frame clock as a function of counter values and
// frequency, and the frame step and caption alpha derived from it.
#include <gtest/gtest.h>

#include <cstdint>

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
