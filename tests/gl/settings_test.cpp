// ResetParameters against a real context: it sets the clear colour.
#include "gl_fixture.h"

#include "animation/animation.h"
#include "controls/controls.h"
#include "shell/shell.h"

using SettingsTest = GLTest;

TEST_F(SettingsTest, ResetRestoresDefaultsBlackClearColourAndCallsOffCountdown) {
    Settings.fov = 20;
    Settings.letterbox = 4;
    Settings.clearEachFrame = 0;
    Settings.textures = 0;
    Settings.cameraZ = -3.0f;
    Settings.arrowY = 9.0f;
    FadeLevel = 0.5f;
    MotionPaused = 1;
    HelpShown = 1;
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);

    ResetParameters();

    struct Expected {
        const char* name;
        double value, actual;
    } ints[] = {
        {"fov", 130, double(Settings.fov)},
        {"letterbox", 0, double(Settings.letterbox)},
        {"universe", 1, double(Settings.universe)},
        {"clearEachFrame", 1, double(Settings.clearEachFrame)},
        {"spotLights", 0, double(Settings.spotLights)},
        {"textures", 1, double(Settings.textures)},
        {"polyMode", 0, double(Settings.polyMode)},
        {"option", 0, double(Settings.option)},
        {"fpsClock", 0, double(Settings.fpsClock)},
        {"rotateSpeed", 1.0, double(Settings.rotateSpeed)},
        {"movementSpeed", 1.0, double(Settings.movementSpeed)},
        {"cameraZ", double(0.8f), double(Settings.cameraZ)},
        {"objectSize", 1.0, double(Settings.objectSize)},
        {"mainSpeed", 1.0, double(Settings.mainSpeed)},
        {"arrowY", double(0.6f), double(Settings.arrowY)},
        {"lightRotateSpeed", 1.0, double(Settings.lightRotateSpeed)},
    };
    for (const Expected& e : ints)
        EXPECT_EQ(e.actual, e.value) << e.name;
    EXPECT_EQ(FadeLevel, 1.0f);
    EXPECT_EQ(MotionPaused, 0);
    EXPECT_EQ(HelpShown, 1); // the help page is not the reset's business

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

// The reset seeds the generator with the frame clock: a reset at the same
// millisecond gives the same sequence, and at clock 0 the known one.
TEST_F(SettingsTest, ResetSeedsWithFrameClock) {
    FrameClock = 0;
    ResetParameters();
    EXPECT_EQ(RandomDraw(), 38);
    FrameClock = 123456;
    ResetParameters();
    int first = RandomDraw();
    SeedRandom(123456);
    EXPECT_EQ(RandomDraw(), first);
}
