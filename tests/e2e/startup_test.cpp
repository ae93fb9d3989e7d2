// The real program on the test X server.
#include <gtest/gtest.h>

#include "e2e.h"

TEST(Startup, WindowTitledQuorvaneCoversTheWholeScreen) {
    Program program;
    EXPECT_TRUE(program.WaitForFullScreen());
    WindowGeometry g = program.Geometry();
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Output(), "");
}
