// The real program on the test X server.
#include <gtest/gtest.h>

#include "e2e.h"

TEST(Startup, WindowTitledQuorvaneCoversTheWholeScreen) {
    Program program;
    ASSERT_TRUE(program.WaitForWindow());
    Screen screen = program.Grab();
    ASSERT_GT(screen.width, 0);
    EXPECT_TRUE(program.WaitForSize(screen.width, screen.height));
    WindowGeometry g = program.Geometry();
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Output(), "");
}
