// A wallpaper host's settings as the program's values: the factors are what
// the keys make of 1.0, the time per picture stays within its bounds.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include "app/app.h"
#include "controls/controls.h"
#include "scene/scene.h"

TEST(HostSettings, FactorsAreTheKeysPresses) {
    for (int presses : {0, 1, 2, 7, 30, -1, -2, -7, -30}) {
        float keys = 1.0f;
        for (int i = 0; i < std::abs(presses); i++)
            ScaleSetting(keys, presses > 0 ? IncreaseFactor : DecreaseFactor);
        EXPECT_EQ(FactorAfterPresses(presses), keys) << presses;
    }
    EXPECT_EQ(FactorAfterPresses(0), 1.0f);
    EXPECT_NEAR(FactorAfterPresses(30), 23.59, 0.01) << "thirty presses: about 23.6";
    EXPECT_FLOAT_EQ(FactorAfterPresses(-1), 0.9f);
}

TEST(HostSettings, PictureTimeWithinItsBounds) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Infinity = std::numeric_limits<double>::infinity();
    const struct {
        double given, kept;
    } cases[] = {
        {30, 30}, {1, 1},         {86400, 86400}, {2.5, 2.5}, {0.5, 1},       {0, 1},
        {-10, 1}, {86401, 86400}, {1e300, 86400}, {NaN, 30},  {Infinity, 30}, {-Infinity, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostPictureSeconds(c.given), c.kept) << c.given;
}
