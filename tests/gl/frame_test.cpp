// Init and the frame sequence on a real context, with the frame clock set by
// hand so that time is exact.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring> // memcmp
#include <vector>
#include <filesystem>
#include <unistd.h>

#include <GL/freeglut.h>

#include "fixtures.h"
#include "gl_fixture.h"

#include "animation/animation.h"
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "resources/resources.h"
#include "scene/scene.h"
#include "shell/shell.h"

namespace {

class FrameTest : public ProgramTest {
  protected:
    // One frame at the given clock, as the shell runs it.
    static void FrameAt(uint32_t milliseconds) {
        FrameClock = milliseconds;
        ASSERT_TRUE(DrawFrame());
    }
};

} // namespace

// The fixture itself: a test after a ProgramTest finds the working directory
// it started in and none of the first one's GL objects, so the GL tests can
// run in one process in any order.
TEST_F(GLTest, ProgramFixtureLeavesNoFolderChangeAndNoGLObjects) {
    struct OneRun : ProgramTest {
        void TestBody() override {}
        using ProgramTest::SetUp;
        using ProgramTest::TearDown;
    };
    const std::filesystem::path before = std::filesystem::current_path();
    GLuint textures[3] = {};
    GLint list = -1;
    {
        OneRun run;
        run.SetUp();
        ASSERT_EQ(Textures.count, 3);
        std::copy(Textures.names, Textures.names + 3, textures);
        list = Stars.list;
        EXPECT_EQ(glIsList(GLuint(list)), GL_TRUE);
        EXPECT_NE(std::filesystem::current_path(), before);
        run.TearDown();
    }
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(Textures.count, 0);
    for (GLuint name : textures)
        EXPECT_EQ(glIsTexture(name), GL_FALSE) << name;
    EXPECT_EQ(glIsList(GLuint(list)), GL_FALSE);
}

// The fixture again: each run starts as the program starts, whatever the
// run before it left, so a frame at the same clock is the same frame. The
// first run leaves the help page on and a drag held; with the state left
// over, the second run's frame would show both.
TEST_F(GLTest, ProgramFixtureStartsEachRunAsTheProgramStarts) {
    struct OneRun : ProgramTest {
        void TestBody() override {}
        using ProgramTest::SetUp;
        using ProgramTest::TearDown;
    };
    auto frameOfARun = [](bool leaveMess) {
        OneRun run;
        run.SetUp();
        FrameClock = 500;
        EXPECT_TRUE(DrawFrame());
        std::vector<Rgba> frame = ReadPixels(0, 0, 640, 480);
        if (leaveMess) {
            OnKeyboard('?', 0, 0);
            OnMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
            OnMotion(300, 200);
            FrameClock = 900;
            EXPECT_TRUE(DrawFrame());
        }
        run.TearDown();
        return frame;
    };
    std::vector<Rgba> first = frameOfARun(true), second = frameOfARun(false);
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); i++)
        differing += memcmp(&first[i], &second[i], sizeof(Rgba)) != 0;
    EXPECT_EQ(differing, 0u) << "of " << first.size() << " pixels";
}

// Init's fixed state, which the drawing relies on later.
TEST_F(FrameTest, InitSetsTheFixedState) {
    struct Enable {
        GLenum cap;
        GLboolean on;
    } enables[] = {{GL_COLOR_MATERIAL, GL_TRUE},
                   {GL_DITHER, GL_FALSE},
                   {GL_POINT_SMOOTH, GL_TRUE},
                   {GL_LIGHTING, GL_FALSE},
                   {GL_BLEND, GL_FALSE}};
    for (const Enable& e : enables)
        EXPECT_EQ(glIsEnabled(e.cap), e.on) << std::hex << e.cap;
    GLint value;
    struct Query {
        GLenum name;
        GLint expected;
    } queries[] = {{GL_COLOR_MATERIAL_FACE, GL_FRONT_AND_BACK},
                   {GL_COLOR_MATERIAL_PARAMETER, GL_AMBIENT_AND_DIFFUSE},
                   {GL_LIGHT_MODEL_LOCAL_VIEWER, 1},
                   {GL_LIGHT_MODEL_TWO_SIDE, 0},
                   {GL_SHADE_MODEL, GL_SMOOTH},
                   {GL_BLEND_SRC, GL_SRC_ALPHA},
                   {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                   {GL_ALPHA_TEST_FUNC, GL_GREATER}};
    for (const Query& q : queries) {
        glGetIntegerv(q.name, &value);
        EXPECT_EQ(value, q.expected) << std::hex << q.name;
    }
    GLfloat shininess;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 30.0f);

    EXPECT_EQ(Settings.fov, 130);
    EXPECT_NE(Stars.list, -1);
    EXPECT_EQ(glIsList(GLuint(Stars.list)), GL_TRUE);
    ASSERT_EQ(Textures.count, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(glIsTexture(Textures.names[i]), GL_TRUE) << i;
    EXPECT_EQ(Overlay.fontTexture, Textures.names[0]);
    EXPECT_STREQ(Overlay.rememberedText, "Press ? key for Help Screen");
    EXPECT_EQ(Overlay.messageExpiry, 3.0); // timed from clock 0
    EXPECT_FLOAT_EQ(SheetGrid[30][30].x, 0.8f);
}

// Every run starts from seed 0: Init's oscillator phases are the same each time.
TEST_F(FrameTest, InitIsReproducible) {
    OscillatorBank first = Oscillators;
    FrameClock = 0;
    ASSERT_TRUE(Init());
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(Oscillators.phase[i], first.phase[i]) << i;
}

TEST_F(FrameTest, TimeAndFrameStep) {
    FrameAt(250); // the first frame carries the time Init took
    EXPECT_FLOAT_EQ(NowSeconds, 0.25f);
    EXPECT_FLOAT_EQ(FrameStep, 0.05f);
    FrameAt(266);
    EXPECT_FLOAT_EQ(FrameStep, float(0.266 - double(0.25f)));
    FrameAt(5266); // a stall moves the motion by one ordinary step only
    EXPECT_FLOAT_EQ(FrameStep, 0.05f);
}

// The rate is counted over whole seconds; after a stall the boundary catches
// up one frame at a time and the rate reads 1 meanwhile.
TEST_F(FrameTest, FrameRateCountAndCatchUp) {
    EXPECT_EQ(FramesPerSecond, 30);
    uint32_t clock = 0;
    int frames = 0;
    while (clock < 1000) {
        clock += 20;
        FrameAt(clock);
        frames++;
    }
    EXPECT_EQ(FramesPerSecond, frames); // 50 frames, the crossing one included
    FrameAt(4500);
    FrameAt(4520);
    FrameAt(4540);
    EXPECT_EQ(FramesPerSecond, 1);
    EXPECT_DOUBLE_EQ(NextRateSecond, 5.0); // three boundaries crossed, one per frame
}

TEST_F(FrameTest, PauseFreezesTheOscillators) {
    FrameAt(100);
    MotionPaused = 1;
    OscillatorBank before = Oscillators;
    FrameAt(120);
    FrameAt(140);
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(Oscillators.phase[i], before.phase[i]) << i;
    MotionPaused = 0;
    FrameAt(160);
    EXPECT_NE(Oscillators.phase[10], before.phase[10]);
}

// Hyperspace leaves the previous frame in both buffers; otherwise both are cleared.
TEST_F(FrameTest, HyperspaceKeepsTheBuffers) {
    Settings.universe = 0;
    Settings.clearEachFrame = 0;
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    FrameAt(7000); // past the caption
    Rgba corner = PixelAt(2, 2);
    EXPECT_EQ(corner.b, 255);
    Settings.clearEachFrame = 1;
    FrameAt(7020);
    corner = PixelAt(2, 2);
    EXPECT_EQ(corner.b, 0);
}

// Escape's countdown ends the process with status 0 about 1.8 s of frame
// steps later, after Shutdown; the clock is printed at exit to show when.
static void PrintClockAtExit() {
    fprintf(stderr, "exit at %u\n", FrameClock);
}

TEST_F(FrameTest, CountdownExitsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            atexit(PrintClockAtExit);
            FrameAt(10000);
            FadeLevel = 0.999f;
            for (uint32_t clock = 10016; clock < 20000; clock += 16)
                FrameAt(clock);
        },
        ::testing::ExitedWithCode(0), "exit at 11[78][0-9][0-9]");
}

TEST_F(FrameTest, ResetDuringTheCountdownCallsItOff) {
    FrameAt(10000);
    FadeLevel = 0.999f;
    for (uint32_t clock = 10016; clock < 11000; clock += 16)
        FrameAt(clock);
    EXPECT_LT(FadeLevel, 0.999f);
    ResetParameters();
    for (uint32_t clock = 11000; clock < 14000; clock += 16)
        FrameAt(clock);
    EXPECT_EQ(FadeLevel, 1.0f);
}
