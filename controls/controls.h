// Controls: the adjustable scene settings, the shared application state, the
// reset, and the keyboard and mouse commands that change them. Above the
// overlay (messages), animation/ and the shell; the scene and app/ read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "animation/animation.h" // OscillatorSpeeds

class SceneSettings {
  public:
    // Sets nothing: the one instance lives in zero-initialised static storage
    // and holds zeros until ResetParameters gives it its defaults.
    SceneSettings() {}
    virtual ~SceneSettings();

    int fov;
    int letterbox;
    int universe;
    int clearEachFrame;
    int spotLights;
    int textures;
    int polyMode;
    int option;
    int fpsClock;
    float rotateSpeed;
    float movementSpeed;
    float cameraZ;
    float objectSize;
    float mainSpeed;
    float arrowY;
    float lightRotateSpeed;
};
extern SceneSettings Settings;

// Application state outside the settings.
extern float NowSeconds;
extern double LastFrameTime;
extern float FrameStep;
extern int MotionPaused;
extern int HelpShown;
extern float FadeLevel;
extern int MouseOffsetX;
extern int MouseOffsetY;
extern int MouseDragging;
extern int FrameCounter;
extern int FramesPerSecond;
extern double NextRateSecond;

// The frame-rate readout's default, 1 when the program was asked to show it (--fps).
extern int FpsClockDefault;
void SetDefaultSettings(SceneSettings& settings);         // the settings part of the reset, no GL
OscillatorSpeeds SpeedsOf(const SceneSettings& settings); // what the oscillators step with
void ResetParameters();

// Input commands (registered by Init).
extern int LetterboxStep;
extern int AppFullScreen;
void OnKeyboard(unsigned char key, int x, int y);
void OnOptionKey(char key);
void OnSpecialKey(int key, int x, int y);
void OnMouse(int button, int state, int x, int y);
void OnMotion(int x, int y);

// The command table: one row per key, read by the callbacks above. A row's
// effect changes settings or state without GL; Reset, Help and FullScreen
// also have a GL or GLUT part that the callback carries out.
enum class KeyEffect {
    Scale,      // value x amount, stored in single precision
    Shift,      // value + amount, the same way
    Toggle,     // flag 0 <-> 1
    Fov,        // fov + amount within 10..178
    Letterbox,  // the ping-pong cycle of LetterboxStep
    PolyMode,   // 0, 1, 2, 0...
    Escape,     // starts the exit countdown
    Help,       // toggles HelpShown; closing it clears at once unless in Hyperspace
    FullScreen, // toggles AppFullScreen and the window with it
    Reset,
};
enum class MessageForm { None, Double, Int, Text };

struct KeyCommand {
    int key; // letters are listed in capitals and match in either case
    KeyEffect effect;
    float* value;            // Scale, Shift
    int* flag;               // Toggle, Help, FullScreen
    double amount;           // factor of Scale, step of Shift and Fov
    MessageForm form;        // None: the key shows nothing
    const char* messages[3]; // the format; or, for Toggle and PolyMode, the text by the new value
};

// What a command shows: a format with its value, or a plain text.
struct CommandMessage {
    MessageForm form;
    const char* text;
    double doubleValue;
    int intValue;
};

constexpr double DecreaseFactor = 0.9;
constexpr double IncreaseFactor = 1.111111; // the decimal itself, not 10/9
constexpr int WindowedSize = 512;           // the window after leaving full screen, at scale 1

const KeyCommand* FindKeyCommand(unsigned char key); // nullptr for an unbound key
const KeyCommand* FindSpecialKeyCommand(int key);    // GLUT special-key codes
// Carries out the part of a command that needs no GL and returns its message.
CommandMessage CarryOutCommand(const KeyCommand& command);
// The text ShowMessage would draw for the message; "" for none.
void FormatCommandMessage(const CommandMessage& message, char* buffer, size_t size);
void ShowCommandMessage(const CommandMessage& message);
// Inside another program's window the host decides the size and the end of
// the run: Escape and F do nothing there.
bool CommandAllowed(const KeyCommand& command, bool insideHost);

// Pure steps of the commands.
double ScaleSetting(float& field, double factor); // returns the product before narrowing
double ShiftSetting(float& field, double step);   // returns the sum before narrowing
int NextFov(int fov, int step);
int NextLetterboxStep(int step, int letterbox);
int MouseOffset(int position, uint32_t windowSize); // position - size / 2, toward zero

// Leaving full screen: the windowed size is owed until the window has it.
enum class WindowSizeStep { Wait, Request, Settled };
WindowSizeStep NextWindowSizeStep(int fullScreen, int width, int height, int size);
int WindowedSizeAt(uint32_t scale); // the windowed size at the screen's scale
void ApplyWindowMode();             // follows AppFullScreen
bool WindowedSizeOwed();
