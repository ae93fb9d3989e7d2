// The input callbacks against a real context: each key's setting and the
// message the overlay remembered, the O key's clear colour, the help key's
// immediate clear, the reset during the exit countdown, and the F key's window.
#include <chrono>
#include <cstring>
#include <thread>
#include <GL/freeglut.h>

#include "gl_fixture.h"

#include "animation/animation.h"
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "shell/shell.h"

namespace {

const char* const Sentinel = "(nothing shown)";
const uint32_t ClockMs = 5000;
const double ExpiryWhenShown = 8.0; // 5 s on the clock plus the message's 3

// The state at the end of Init, with a sentinel in the overlay so that a key
// that shows nothing can be told from one that shows something.
void Fresh() {
    FrameClock = ClockMs;
    ResetParameters();
    LetterboxStep = 0;
    AppFullScreen = 1;
    HelpShown = 0;
    MouseOffsetX = MouseOffsetY = MouseDragging = 0;
    strcpy(Overlay.rememberedText, Sentinel);
    Overlay.messageExpiry = 0.0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool PumpUntil(bool (*done)(), double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        glutMainLoopEvent();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool SizeIs(int width, int height) {
    return glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height &&
           WindowWidth == uint32_t(width) && WindowHeight == uint32_t(height);
}

bool IsWindowed512() {
    return glutGet(GLUT_FULL_SCREEN) == 0 && SizeIs(WindowedSize, WindowedSize);
}

bool IsFullScreen() {
    return glutGet(GLUT_FULL_SCREEN) == 1 &&
           SizeIs(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
}

// A red square over the middle of the window at depth 0.5.
void DrawRedSquare() {
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glDisable(GL_DEPTH_TEST);
}

float DepthAt(int x, int y) {
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class CommandsGLTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        Fresh();
    }
};

} // namespace

// Every key of both tables through its callback from the state after Init:
// the setting it changes and the text the overlay remembered. A wrong field,
// factor, format, ShowMessage form, or an O-key handler that acted on every
// key would show here.
TEST_F(CommandsGLTest, EveryKeyChangesItsSettingAndShowsItsMessage) {
    struct Case {
        int key;
        bool special;
        const char* message; // nullptr: nothing shown
        double (*read)();
        double expected;
        void (*setup)();
    } cases[] = {
        {27, false, nullptr, [] { return double(FadeLevel); }, double(0.999f), nullptr},
        {' ', false, nullptr, [] { return double(Settings.clearEachFrame); }, 0, nullptr},
        {'(', false, "Light Rotate Speed: 0.90\n", [] { return double(Settings.lightRotateSpeed); },
         double(0.9f), nullptr},
        {')', false, "Light Rotate Speed: 1.11\n", [] { return double(Settings.lightRotateSpeed); },
         double(float(1.111111)), nullptr},
        {'+', false, "Movement Speed: 1.11\n", [] { return double(Settings.movementSpeed); },
         double(float(1.111111)), nullptr},
        {',', false, "FOV: 132 Degrees\n", [] { return double(Settings.fov); }, 132, nullptr},
        {'-', false, "Rotate Speed: 0.90\n", [] { return double(Settings.rotateSpeed); },
         double(0.9f), nullptr},
        {'.', false, "FOV: 128 Degrees\n", [] { return double(Settings.fov); }, 128, nullptr},
        {'/', false, nullptr, [] { return double(HelpShown); }, 1, nullptr},
        {'?', false, nullptr, [] { return double(HelpShown); }, 1, nullptr},
        {'=', false, "Rotate Speed: 1.11\n", [] { return double(Settings.rotateSpeed); },
         double(float(1.111111)), nullptr},
        {'C', false, "Frame/Second Clock On", [] { return double(Settings.fpsClock); }, 1, nullptr},
        {'c', false, "Frame/Second Clock On", [] { return double(Settings.fpsClock); }, 1, nullptr},
        {'L', false, "Letterbox: 1", [] { return double(Settings.letterbox); }, 1, nullptr},
        {'l', false, "Letterbox: 1", [] { return double(Settings.letterbox); }, 1, nullptr},
        {'P', false, "Pause Camera Motion", [] { return double(MotionPaused); }, 1, nullptr},
        {'p', false, "Pause Camera Motion", [] { return double(MotionPaused); }, 1, nullptr},
        {'R', false, "Reset", [] { return double(Settings.fov); }, 130, [] { Settings.fov = 20; }},
        {'r', false, "Reset", [] { return double(Settings.cameraZ); }, double(0.8f),
         [] { Settings.cameraZ = -2; }},
        {'S', false, "SpotLights On", [] { return double(Settings.spotLights); }, 1, nullptr},
        {'s', false, "SpotLights On", [] { return double(Settings.spotLights); }, 1, nullptr},
        {'T', false, "Textures Off", [] { return double(Settings.textures); }, 0, nullptr},
        {'t', false, "Textures Off", [] { return double(Settings.textures); }, 0, nullptr},
        {'U', false, "Universe Off", [] { return double(Settings.universe); }, 0, nullptr},
        {'u', false, "Universe Off", [] { return double(Settings.universe); }, 0, nullptr},
        {'W', false, "PolyMode 2/3: Lines", [] { return double(Settings.polyMode); }, 1, nullptr},
        {'w', false, "PolyMode 3/3: Points", [] { return double(Settings.polyMode); }, 2,
         [] { Settings.polyMode = 1; }},
        {'[', false, "Object Size: 0.90\n", [] { return double(Settings.objectSize); },
         double(0.9f), nullptr},
        {']', false, "Object Size: 1.11\n", [] { return double(Settings.objectSize); },
         double(float(1.111111)), nullptr},
        {'_', false, "Movement Speed: 0.90\n", [] { return double(Settings.movementSpeed); },
         double(0.9f), nullptr},
        {'{', false, "CameraZ: 0.70\n", [] { return double(Settings.cameraZ); },
         double(float(double(0.8f) - 0.1)), nullptr},
        {'}', false, "CameraZ: 0.90\n", [] { return double(Settings.cameraZ); },
         double(float(double(0.8f) + 0.1)), nullptr},
        {'O', false, "No Options", [] { return double(Settings.option); }, 0, nullptr},
        {'o', false, "No Options", [] { return double(Settings.option); }, 0, nullptr},
        {'<', false, nullptr, [] { return double(Settings.fov); }, 130, nullptr},
        {'>', false, nullptr, [] { return double(Settings.fov); }, 130, nullptr},
        {GLUT_KEY_LEFT, true, "Main Speed: 0.90\n", [] { return double(Settings.mainSpeed); },
         double(0.9f), nullptr},
        {GLUT_KEY_UP, true, "ArrowY: 0.67\n", [] { return double(Settings.arrowY); },
         double(float(double(0.6f) * 1.111111)), nullptr},
        {GLUT_KEY_RIGHT, true, "Main Speed: 1.11\n", [] { return double(Settings.mainSpeed); },
         double(float(1.111111)), nullptr},
        {GLUT_KEY_DOWN, true, "ArrowY: 0.54\n", [] { return double(Settings.arrowY); },
         double(float(double(0.6f) * 0.9)), nullptr},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.setup) c.setup();
        if (c.special)
            OnSpecialKey(c.key, 3, 4);
        else
            OnKeyboard((unsigned char)c.key, 3, 4);
        std::string key = (c.special ? "special " : "key ") + std::to_string(c.key);
        EXPECT_EQ(c.read(), c.expected) << key;
        EXPECT_STREQ(Overlay.rememberedText, c.message ? c.message : Sentinel) << key;
        EXPECT_EQ(Overlay.messageExpiry, c.message ? ExpiryWhenShown : 0.0) << key;
        // The message is drawn at once, at the top left.
        EXPECT_EQ(CountLit(0, 480 - 30, 320, 30) > 0, c.message != nullptr) << key;
    }
}

// O and o set an opaque black clear colour whatever it was, and the option
// index stays 0; OnSpecialKey does not reach the option handler.
TEST_F(CommandsGLTest, OptionKeyShowsNoOptionsAndBlackClearColour) {
    for (unsigned char key : {'O', 'o'}) {
        glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        strcpy(Overlay.rememberedText, Sentinel);
        OnKeyboard(key, 0, 0);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0], 0.0f) << key;
        EXPECT_EQ(clear[1], 0.0f) << key;
        EXPECT_EQ(clear[2], 0.0f) << key;
        EXPECT_EQ(clear[3], 1.0f) << key;
        EXPECT_STREQ(Overlay.rememberedText, "No Options") << key;
        EXPECT_EQ(Settings.option, 0) << key;
    }
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    OnSpecialKey('O', 0, 0);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.2f);
    glClearColor(0, 0, 0, 1);
}

// Opening the help page never clears; closing it clears colour and depth at
// once unless Hyperspace is on, where the picture stays among the trails.
TEST_F(CommandsGLTest, ClosingTheHelpPageClearsAtOnceUnlessInHyperspace) {
    struct Case {
        unsigned char key;
        int clearEachFrame;
        bool clearedOnClose;
    } cases[] = {{'?', 1, true}, {'/', 1, true}, {'?', 0, false}, {'/', 0, false}};
    for (const Case& c : cases) {
        Fresh();
        Settings.clearEachFrame = c.clearEachFrame;
        DrawRedSquare();
        ASSERT_EQ(PixelAt(320, 240).r, 255);
        ASSERT_FLOAT_EQ(DepthAt(320, 240), 0.5f);

        OnKeyboard(c.key, 0, 0);
        EXPECT_EQ(HelpShown, 1);
        EXPECT_EQ(PixelAt(320, 240).r, 255) << c.key << " opening";

        OnKeyboard(c.key, 0, 0);
        EXPECT_EQ(HelpShown, 0);
        EXPECT_EQ(PixelAt(320, 240).r, c.clearedOnClose ? 0 : 255) << c.key << c.clearEachFrame;
        EXPECT_FLOAT_EQ(DepthAt(320, 240), c.clearedOnClose ? 1.0f : 0.5f)
            << c.key << c.clearEachFrame;
    }
}

// Escape while the help page is up in Hyperspace closes it, turns clearing
// back on and starts the countdown; Escape again starts it over.
TEST_F(CommandsGLTest, EscapeDuringHelpAndDuringTheCountdown) {
    HelpShown = 1;
    Settings.clearEachFrame = 0;
    OnKeyboard(27, 0, 0);
    EXPECT_EQ(HelpShown, 0);
    EXPECT_EQ(Settings.clearEachFrame, 1);
    EXPECT_EQ(FadeLevel, 0.999f);
    EXPECT_STREQ(Overlay.rememberedText, Sentinel);

    FadeLevel = 0.3f;
    OnKeyboard(27, 0, 0);
    EXPECT_EQ(FadeLevel, 0.999f);
}

// The reset calls off the countdown and restores the settings and the clear
// colour, reseeds from the clock and randomizes 60 oscillators; the help
// page, the letterbox step and the full-screen flag are not its business.
TEST_F(CommandsGLTest, ResetDuringTheCountdown) {
    for (int i = 0; i < 9; i++)
        OnKeyboard('l', 0, 0);
    ASSERT_EQ(LetterboxStep, -3);
    OnKeyboard(27, 0, 0);
    FadeLevel = 0.6f;
    HelpShown = 1;
    AppFullScreen = 0;
    MotionPaused = 1;
    Settings.clearEachFrame = 0;
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    for (int i = 0; i < OscillatorCapacity; i++)
        Oscillators.phase[i] = -1;
    FrameClock = 1234;

    OnKeyboard('r', 0, 0);

    EXPECT_EQ(FadeLevel, 1.0f);
    EXPECT_EQ(MotionPaused, 0);
    EXPECT_EQ(Settings.clearEachFrame, 1);
    EXPECT_EQ(Settings.letterbox, 0);
    EXPECT_EQ(HelpShown, 1);
    EXPECT_EQ(LetterboxStep, -3);
    EXPECT_EQ(AppFullScreen, 0);
    EXPECT_STREQ(Overlay.rememberedText, "Reset");
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);

    OscillatorBank afterKey = Oscillators;
    for (int i = 0; i < OscillatorCapacity; i++)
        Oscillators.phase[i] = -1;
    SeedRandom(1234);
    RandomizeOscillators(60);
    for (int i = 0; i < OscillatorCapacity; i++) {
        EXPECT_EQ(afterKey.phase[i], Oscillators.phase[i]) << i;
        EXPECT_EQ(afterKey.target[i], Oscillators.target[i]) << i;
    }
    EXPECT_EQ(afterKey.phase[60], -1); // only the 60 in use

    OnKeyboard('L', 0, 0);
    EXPECT_EQ(Settings.letterbox, 1);
}

// From full screen, as after Init, the first F gives a 512 x 512 window even
// though freeglut restores the size from before full screen (640 x 480 here);
// a later resize by hand is kept; the second F is full screen again.
TEST_F(CommandsGLTest, FullScreenKeyTogglesBetweenFullScreenAnd512) {
    glutFullScreen();
    ASSERT_TRUE(PumpUntil(IsFullScreen, 10));

    OnKeyboard('f', 0, 0);
    EXPECT_EQ(AppFullScreen, 0);
    EXPECT_STREQ(Overlay.rememberedText, Sentinel);
    EXPECT_TRUE(PumpUntil(IsWindowed512, 10))
        << glutGet(GLUT_WINDOW_WIDTH) << "x" << glutGet(GLUT_WINDOW_HEIGHT);
    EXPECT_TRUE(PumpUntil([] { return !WindowedSizeOwed(); }, 10));

    ASSERT_TRUE(ResizeTestWindow(600, 400));
    PumpUntil([] { return false; }, 0.5); // time for a stray request to arrive
    EXPECT_TRUE(SizeIs(600, 400));

    OnKeyboard('F', 0, 0);
    EXPECT_EQ(AppFullScreen, 1);
    EXPECT_TRUE(PumpUntil(IsFullScreen, 10));
    EXPECT_FALSE(WindowedSizeOwed());

    OnKeyboard('f', 0, 0);
    EXPECT_TRUE(PumpUntil(IsWindowed512, 10));
    AppFullScreen = 1;
}
