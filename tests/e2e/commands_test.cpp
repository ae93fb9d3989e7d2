// The F key in the real program on the test X server, where no window
// manager runs: full screen at start, 512 x 512 at the first F, full screen
// at the second, and a window resized by hand keeps its size.
#include <gtest/gtest.h>

#include "e2e.h"

TEST(Commands, FullScreenKeySwitchesBetweenFullScreenAnd512) {
    Program program;
    int width = 0, height = 0;
    ASSERT_TRUE(program.WaitForFullScreen(&width, &height));

    program.Key("f");
    EXPECT_TRUE(program.WaitForSize(512, 512));
    // ... and stays so: freeglut's own restore of the old size comes first.
    program.Sleep(1.0);
    EXPECT_EQ(program.Geometry().width, 512);
    EXPECT_EQ(program.Geometry().height, 512);
    program.Key("F");
    EXPECT_TRUE(program.WaitForSize(width, height));
    WindowGeometry full = program.Geometry();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);

    // The size is owed only by the F key: once the window has it, a resize
    // by hand stands.
    program.Key("f");
    ASSERT_TRUE(program.WaitForSize(512, 512));
    program.Sleep(1.0); // let the leave from full screen run its course
    ASSERT_EQ(program.Geometry().width, 512);
    RunCommand("xdotool search --onlyvisible --name '^Quorvane$' windowsize %1 700 600");
    EXPECT_TRUE(program.WaitForSize(700, 600));
    program.Sleep(1.0);
    WindowGeometry kept = program.Geometry();
    EXPECT_EQ(kept.width, 700);
    EXPECT_EQ(kept.height, 600);
    EXPECT_TRUE(program.Running());
}
