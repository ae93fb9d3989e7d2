// The screen's scale from the desktop's dots per inch: the rounding, its
// bounds, and the Xft.dpi resource's text as X sessions write it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/shell.h"

// A truncation instead of rounding would give 1 at 150 %; rounding to the
// nearest half would give scales the glyph sheet cannot draw sharply.
TEST(ScreenScale, WholeScaleNearestTheDpiHalvesUp) {
    struct Case {
        double dpi;
        uint32_t scale;
    } cases[] = {
        {96, 1},  {120, 1}, {143.9, 1}, {144, 2}, {168, 2},  {192, 2},  {239, 2},
        {240, 3}, {288, 3}, {384, 4},   {720, 8}, {768, 8},  {1000, 8}, {1e300, 8},
        {72, 1},  {48, 1},  {47, 1},    {0, 1},   {-192, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleOfDpi(c.dpi), c.scale) << c.dpi << " dpi";
    EXPECT_EQ(ScaleOfDpi(std::numeric_limits<double>::quiet_NaN()), 1u);
    EXPECT_EQ(ScaleOfDpi(std::numeric_limits<double>::infinity()), MostScreenScale);
    EXPECT_EQ(ScaleOfDpi(-std::numeric_limits<double>::infinity()), 1u);
}

// What xrdb loads is text; only a plain number counts, anything else is as
// if the resource were not set (96 dpi).
TEST(ScreenScale, TheXftDpiResourcesText) {
    struct Case {
        const char* value;
        uint32_t scale;
    } cases[] = {
        {"96", 1},
        {"144", 2},
        {"192", 2},
        {"192.0", 2},
        {"143.5", 1},
        {"288", 3},
        {"192  ", 2},
        {"144.", 2},
        {"", 1},
        {"abc", 1},
        {"192dpi", 1},
        {"0x120", 1},
        {"1e3", 1},
        {"inf", 1},
        {"nan", 1},
        {"-192", 1},
        {" 192", 1},
        {"1.2.3", 1},
        {"99999999999999999999", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleOfDpiResource(c.value), c.scale) << "\"" << c.value << "\"";
    EXPECT_EQ(ScaleOfDpiResource(nullptr), 1u) << "unset";
}
