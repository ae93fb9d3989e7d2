// The commands' pure parts without GL: the key table, the steps and
// factors, the text of the messages, the mouse offsets and the F key's
// windowed-size decision.
#include <cfloat>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "controls/controls.h"
#include "shell/shell.h"

namespace {

// The state after Init, without the GL part of the reset.
void FreshState() {
    SetDefaultSettings(Settings);
    LetterboxStep = 0;
    AppFullScreen = 1;
    MotionPaused = 0;
    HelpShown = 0;
    FadeLevel = 1.0f;
    MouseOffsetX = MouseOffsetY = MouseDragging = 0;
    WindowWidth = 640;
    WindowHeight = 480;
}

// Carries out a key's command without GL and returns the text it would show.
std::string Press(unsigned char key) {
    const KeyCommand* command = FindKeyCommand(key);
    if (!command) return "<unbound>";
    char text[80];
    FormatCommandMessage(CarryOutCommand(*command), text, sizeof text);
    return text;
}

std::string PressSpecial(int key) {
    const KeyCommand* command = FindSpecialKeyCommand(key);
    if (!command) return "<unbound>";
    char text[80];
    FormatCommandMessage(CarryOutCommand(*command), text, sizeof text);
    return text;
}

// Everything a command may change, to see that some key changes nothing.
struct Snapshot {
    int ints[16];
    float floats[8];
    bool operator==(const Snapshot& o) const {
        for (int i = 0; i < 16; i++)
            if (ints[i] != o.ints[i]) return false;
        for (int i = 0; i < 8; i++)
            if (!(floats[i] == o.floats[i])) return false;
        return true;
    }
};

Snapshot Take() {
    const SceneSettings& s = Settings;
    return {{s.fov, s.letterbox, s.universe, s.clearEachFrame, s.spotLights, s.textures, s.polyMode,
             s.option, s.fpsClock, LetterboxStep, AppFullScreen, MotionPaused, HelpShown,
             MouseOffsetX, MouseOffsetY, MouseDragging},
            {s.rotateSpeed, s.movementSpeed, s.cameraZ, s.objectSize, s.mainSpeed, s.arrowY,
             s.lightRotateSpeed, FadeLevel}};
}

class CommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { FreshState(); }
};

} // namespace

// A cycle that turned at 5 or 7, or went below 0, shows at once here.
TEST_F(CommandsTest, LetterboxPingPongsFromTheStart) {
    const int sizes[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    for (int size : sizes) {
        EXPECT_EQ(Press('l'), "Letterbox: " + std::to_string(size));
        EXPECT_EQ(Settings.letterbox, size);
    }
}

// After a reset in a downward run the step (-3) no longer matches the size
// (0): the cycle must pick up from the size, not from the step.
TEST_F(CommandsTest, LetterboxAfterResetMidRunStartsFromTheSize) {
    for (int i = 0; i < 9; i++)
        Press('L');
    ASSERT_EQ(LetterboxStep, -3);
    ASSERT_EQ(Settings.letterbox, 3);
    Settings.letterbox = 0; // what ResetParameters does
    EXPECT_EQ(Press('L'), "Letterbox: 1");
    EXPECT_EQ(Press('L'), "Letterbox: 2");
}

// The comma widens and the full stop narrows in steps of 2 within 10..178;
// at a bound the message repeats the bound.
TEST_F(CommandsTest, FovStaysEvenAndClampsAtBothEnds) {
    for (int fov = 132; fov <= 178; fov += 2) {
        char expected[40];
        snprintf(expected, sizeof expected, "FOV: %d Degrees\n", fov);
        EXPECT_EQ(Press(','), expected);
    }
    EXPECT_EQ(Press(','), "FOV: 178 Degrees\n");
    EXPECT_EQ(Settings.fov, 178);

    for (int i = 0; i < 90; i++) {
        Press('.');
        EXPECT_EQ(Settings.fov % 2, 0);
        EXPECT_GE(Settings.fov, 10);
    }
    EXPECT_EQ(Settings.fov, 10);
    EXPECT_EQ(Press('.'), "FOV:  10 Degrees\n"); // three-character field
    EXPECT_EQ(Settings.fov, 10);
}

// With 10/9 as the factor the pair would give back exactly 1.0f; with the
// double product rounded to float first and 1.111111 it is 0.9999999f.
TEST_F(CommandsTest, DecreaseThenIncreaseLeavesPointNineNineNine) {
    EXPECT_EQ(Press('-'), "Rotate Speed: 0.90\n");
    EXPECT_EQ(Settings.rotateSpeed, 0.9f);
    EXPECT_EQ(Press('='), "Rotate Speed: 1.00\n");
    EXPECT_EQ(Settings.rotateSpeed, 0.9999999f);
    EXPECT_NE(Settings.rotateSpeed, 1.0f);
}

// The message shows the double sum before narrowing: the eighth press is
// -0.0000000134, shown with its sign.
TEST_F(CommandsTest, CameraZStepsDownPastZeroWithNegativeZero) {
    const char* shown[] = {"0.70", "0.60", "0.50",  "0.40", "0.30",
                           "0.20", "0.10", "-0.00", "-0.10"};
    for (const char* value : shown)
        EXPECT_EQ(Press('{'), std::string("CameraZ: ") + value + "\n");
    EXPECT_LT(Settings.cameraZ, -0.09f);
    EXPECT_EQ(Press('}'), "CameraZ: -0.00\n");
}

// The double product is shown even when the float store overflows; the
// next press then multiplies infinity.
TEST_F(CommandsTest, FactorsRunPastTheLargestFloatToInfinity) {
    Settings.objectSize = FLT_MAX;
    std::string first = Press(']');
    EXPECT_EQ(first.rfind("Object Size: 378091", 0), 0u) << first;
    EXPECT_EQ(Settings.objectSize, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Press(']'), "Object Size:  inf\n"); // padded to four characters
}

// Keys outside the table, the shifted < and > among them, find no command
// and OnKeyboard changes nothing for them (O and o act only through
// OnOptionKey, which needs GL and is tested with a context).
TEST_F(CommandsTest, UnboundKeysChangeNothing) {
    const unsigned char unbound[] = {'<', '>', 'a', 'z', 'O', 'o', '0', '9', '\r', '\t',
                                     0,   127, 128, 200, 255, '|', '"', '!', 'g',  'X'};
    for (unsigned char key : unbound) {
        EXPECT_EQ(FindKeyCommand(key), nullptr) << int(key);
        if (key == 'O' || key == 'o') continue;
        Snapshot before = Take();
        OnKeyboard(key, 10, 10);
        EXPECT_TRUE(Take() == before) << int(key);
    }
    for (int special : {GLUT_KEY_F1, GLUT_KEY_F12, GLUT_KEY_PAGE_UP, GLUT_KEY_HOME, 99, 104}) {
        Snapshot before = Take();
        EXPECT_EQ(PressSpecial(special), "<unbound>") << special;
        OnSpecialKey(special, 0, 0);
        EXPECT_TRUE(Take() == before) << special;
    }
}

// A letter must work in both cases; punctuation must not be folded onto
// anything (e.g. '{' is 123, '[' plus 32).
TEST_F(CommandsTest, LettersMatchInBothCases) {
    for (const char* pair : {"Cc", "Ff", "Ll", "Pp", "Rr", "Ss", "Tt", "Uu", "Ww"}) {
        const KeyCommand* upper = FindKeyCommand(pair[0]);
        ASSERT_NE(upper, nullptr) << pair;
        EXPECT_EQ(FindKeyCommand(pair[1]), upper) << pair;
    }
    EXPECT_NE(FindKeyCommand('{'), FindKeyCommand('['));
    EXPECT_NE(FindKeyCommand('}'), FindKeyCommand(']'));
    EXPECT_NE(FindKeyCommand('_'), nullptr);
}

// Toggle texts are chosen by the new value, and PolyMode cycles 0, 1, 2.
TEST_F(CommandsTest, TogglesAndPolyModeShowTheNewValue) {
    struct Case {
        unsigned char key;
        const char* first;
        const char* second;
    } cases[] = {
        {'c', "Frame/Second Clock On", "Frame/Second Clock Off"},
        {'p', "Pause Camera Motion", "Continue Camera Motion"},
        {'s', "SpotLights On", "SpotLights Off"},
        {'t', "Textures Off", "Textures On"},
        {'u', "Universe Off", "Universe On"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Press(c.key), c.first) << c.key;
        EXPECT_EQ(Press(c.key), c.second) << c.key;
    }
    EXPECT_EQ(Press('w'), "PolyMode 2/3: Lines");
    EXPECT_EQ(Press('w'), "PolyMode 3/3: Points");
    EXPECT_EQ(Press('w'), "PolyMode 1/3: Polygons");
    EXPECT_EQ(Settings.polyMode, 0);
}

// Escape, Space, the help keys and F show nothing; Escape starts the
// countdown from 0.999 again even while it runs.
TEST_F(CommandsTest, SilentKeys) {
    Settings.clearEachFrame = 0;
    HelpShown = 1;
    FadeLevel = 0.4f;
    EXPECT_EQ(Press(27), "");
    EXPECT_EQ(Settings.clearEachFrame, 1);
    EXPECT_EQ(HelpShown, 0);
    EXPECT_EQ(FadeLevel, 0.999f);

    EXPECT_EQ(Press(' '), "");
    EXPECT_EQ(Settings.clearEachFrame, 0);
    EXPECT_EQ(Press('/'), "");
    EXPECT_EQ(HelpShown, 1);
    EXPECT_EQ(Press('?'), "");
    EXPECT_EQ(HelpShown, 0);
    EXPECT_EQ(FindKeyCommand('f')->form, MessageForm::None);
}

TEST_F(CommandsTest, ArrowKeysScaleMainSpeedAndBumpSize) {
    EXPECT_EQ(PressSpecial(GLUT_KEY_LEFT), "Main Speed: 0.90\n");
    EXPECT_EQ(Settings.mainSpeed, 0.9f);
    EXPECT_EQ(PressSpecial(GLUT_KEY_RIGHT), "Main Speed: 1.00\n");
    EXPECT_EQ(Settings.mainSpeed, 0.9999999f);
    EXPECT_EQ(PressSpecial(GLUT_KEY_UP), "ArrowY: 0.67\n");
    EXPECT_EQ(Settings.arrowY, float(double(0.6f) * 1.111111));
    EXPECT_EQ(PressSpecial(GLUT_KEY_DOWN), "ArrowY: 0.60\n");
}

// The offsets are taken in double and truncated toward zero: -320.5 is -320,
// not -321; y grows downward from the top.
TEST_F(CommandsTest, MouseOffsetsAndTheLeftButton) {
    struct Case {
        int button, state, x, y;
        uint32_t width, height;
        int dragging, offsetX, offsetY;
    } cases[] = {
        {GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0, 641, 480, 1, -320, -240},
        {GLUT_LEFT_BUTTON, GLUT_UP, 640, 479, 641, 480, 0, 319, 239},
        {GLUT_LEFT_BUTTON, GLUT_DOWN, 641, 240, 641, 481, 1, 320, 0}, // -0.5 is 0, not -1
        {GLUT_LEFT_BUTTON, GLUT_DOWN, -5, 900, 640, 480, 1, -325, 660},
        {GLUT_LEFT_BUTTON, GLUT_UP, 1023, 767, 1024, 768, 0, 511, 383},
        // Past int's range the offset is clamped instead of undefined.
        {GLUT_LEFT_BUTTON, GLUT_DOWN, INT_MIN, INT_MAX, UINT32_MAX, 0, 1, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        WindowWidth = c.width;
        WindowHeight = c.height;
        OnMouse(c.button, c.state, c.x, c.y);
        EXPECT_EQ(MouseDragging, c.dragging) << c.x << "," << c.y;
        EXPECT_EQ(MouseOffsetX, c.offsetX) << c.x << " in " << c.width;
        EXPECT_EQ(MouseOffsetY, c.offsetY) << c.y << " in " << c.height;
    }
}

// Other buttons change nothing; motion updates the offsets whatever button
// is held, but only the left button starts a drag.
TEST_F(CommandsTest, OtherButtonsAndMotion) {
    OnMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    OnMouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 100);
    Snapshot before = Take();
    for (int button : {GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON, 3, 4})
        for (int state : {GLUT_DOWN, GLUT_UP}) {
            OnMouse(button, state, 500, 20);
            EXPECT_TRUE(Take() == before) << button;
        }
    OnMotion(10, 470);
    EXPECT_EQ(MouseOffsetX, -310);
    EXPECT_EQ(MouseOffsetY, 230);
    EXPECT_EQ(MouseDragging, 0);

    OnMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 240);
    OnMotion(330, 200);
    EXPECT_EQ(MouseDragging, 1);
    EXPECT_EQ(MouseOffsetX, 10);
    EXPECT_EQ(MouseOffsetY, -40);
}

// The windowed size is asked for again only once full screen is off and the
// window is not yet 512 x 512.
TEST(WindowSize, NextStep) {
    struct Case {
        int fullScreen, width, height, size;
        WindowSizeStep step;
    } cases[] = {
        {1, 1024, 768, 512, WindowSizeStep::Wait},
        {1, 512, 512, 512, WindowSizeStep::Wait},
        {0, 640, 480, 512, WindowSizeStep::Request},
        {0, 512, 480, 512, WindowSizeStep::Request},
        {0, 480, 512, 512, WindowSizeStep::Request},
        {0, 512, 512, 512, WindowSizeStep::Settled},
        // At scale 2 the 96-dpi size is one to leave, as any other.
        {0, 512, 512, 1024, WindowSizeStep::Request},
        {0, 1024, 1024, 1024, WindowSizeStep::Settled},
        {1, 1024, 1024, 1024, WindowSizeStep::Wait},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextWindowSizeStep(c.fullScreen, c.width, c.height, c.size), c.step)
            << c.fullScreen << " " << c.width << "x" << c.height << " for " << c.size;
    EXPECT_EQ(WindowedSizeAt(1), 512);
    EXPECT_EQ(WindowedSizeAt(2), 1024);
    EXPECT_EQ(WindowedSizeAt(3), 1536);
}
