// The keyboard and mouse commands: one table row per key, the pure steps that
// change the settings, and the GLUT callbacks that run them and show their
// messages. Nothing here draws the scene; the next frame shows the effect.
#include <cstdio>  // snprintf
#include <cstdlib> // abs
#include <GL/glut.h>

#include "animation/animation.h"
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "shell/shell.h"

int LetterboxStep = 0;
int AppFullScreen = 1; // Init starts in full screen

static const double ZStep = 0.1; // of cameraZ
static const int FovStep = 2;
static const int NarrowestFov = 10;
static const int WidestFov = 178;
static const int LetterboxTurn = 6;        // the cycle runs up to 6 ...
static const int LetterboxTurnedStep = -5; // ... then on from -5 back down through 0
static const int LastPolyMode = 2;
static const float EscapeFadeLevel = 0.999f;
static const int ResetOscillatorCount = 60;

static const char* const LightText = "Light Rotate Speed: %4.2f\n";
static const char* const MoveText = "Movement Speed: %4.2f\n";
static const char* const RotateText = "Rotate Speed: %4.2f\n";
static const char* const SizeText = "Object Size: %4.2f\n";
static const char* const FovText = "FOV: %3.0f Degrees\n";
static const char* const CameraText = "CameraZ: %4.2f\n";
static const char* const MainText = "Main Speed: %4.2f\n";
static const char* const BumpText = "ArrowY: %4.2f\n";
static const char* const BoxText = "Letterbox: %d";

using E = KeyEffect;
using M = MessageForm;
static SceneSettings& S = Settings;
static const double Down = DecreaseFactor, Up = IncreaseFactor;

// Toggle texts are listed by the new value: off first, then on.
// clang-format off
static const KeyCommand KeyTable[] = {
    //    effect         value                flag               amount    message
    {27,  E::Escape,     nullptr,             nullptr,           0,        M::None,   {}},
    {' ', E::Toggle,     nullptr,             &S.clearEachFrame, 0,        M::None,   {}},
    {'(', E::Scale,      &S.lightRotateSpeed, nullptr,           Down,     M::Double, {LightText}},
    {')', E::Scale,      &S.lightRotateSpeed, nullptr,           Up,       M::Double, {LightText}},
    {'+', E::Scale,      &S.movementSpeed,    nullptr,           Up,       M::Double, {MoveText}},
    {',', E::Fov,        nullptr,             nullptr,           FovStep,  M::Double, {FovText}},
    {'-', E::Scale,      &S.rotateSpeed,      nullptr,           Down,     M::Double, {RotateText}},
    {'.', E::Fov,        nullptr,             nullptr,           -FovStep, M::Double, {FovText}},
    {'/', E::Help,       nullptr,             &HelpShown,        0,        M::None,   {}},
    {'?', E::Help,       nullptr,             &HelpShown,        0,        M::None,   {}},
    {'=', E::Scale,      &S.rotateSpeed,      nullptr,           Up,       M::Double, {RotateText}},
    {'C', E::Toggle,     nullptr,             &S.fpsClock,       0,        M::Text,
        {"Frame/Second Clock Off", "Frame/Second Clock On"}},
    {'F', E::FullScreen, nullptr,             &AppFullScreen,    0,        M::None,   {}},
    {'L', E::Letterbox,  nullptr,             nullptr,           0,        M::Int,    {BoxText}},
    {'P', E::Toggle,     nullptr,             &MotionPaused,     0,        M::Text,
        {"Continue Camera Motion", "Pause Camera Motion"}},
    {'R', E::Reset,      nullptr,             nullptr,           0,        M::Text,   {"Reset"}},
    {'S', E::Toggle,     nullptr,             &S.spotLights,     0,        M::Text,
        {"SpotLights Off", "SpotLights On"}},
    {'T', E::Toggle,     nullptr,             &S.textures,       0,        M::Text,
        {"Textures Off", "Textures On"}},
    {'U', E::Toggle,     nullptr,             &S.universe,       0,        M::Text,
        {"Universe Off", "Universe On"}},
    {'W', E::PolyMode,   nullptr,             nullptr,           0,        M::Text,
        {"PolyMode 1/3: Polygons", "PolyMode 2/3: Lines", "PolyMode 3/3: Points"}},
    {'[', E::Scale,      &S.objectSize,       nullptr,           Down,     M::Double, {SizeText}},
    {']', E::Scale,      &S.objectSize,       nullptr,           Up,       M::Double, {SizeText}},
    {'_', E::Scale,      &S.movementSpeed,    nullptr,           Down,     M::Double, {MoveText}},
    {'{', E::Shift,      &S.cameraZ,          nullptr,           -ZStep,   M::Double, {CameraText}},
    {'}', E::Shift,      &S.cameraZ,          nullptr,           ZStep,    M::Double, {CameraText}},
};

static const KeyCommand SpecialKeyTable[] = {
    {GLUT_KEY_LEFT,  E::Scale, &S.mainSpeed, nullptr, Down, M::Double, {MainText}},
    {GLUT_KEY_UP,    E::Scale, &S.arrowY,    nullptr, Up,   M::Double, {BumpText}},
    {GLUT_KEY_RIGHT, E::Scale, &S.mainSpeed, nullptr, Up,   M::Double, {MainText}},
    {GLUT_KEY_DOWN,  E::Scale, &S.arrowY,    nullptr, Down, M::Double, {BumpText}},
};
// clang-format on

// ---------------------------------------------------------------------------
// Pure steps

double ScaleSetting(float& field, double factor) {
    double product = double(field) * factor;
    field = float(product);
    return product;
}

double ShiftSetting(float& field, double step) {
    double sum = double(field) + step;
    field = float(sum);
    return sum;
}

// Only the even values from 130 are ever reached, so the bounds are met exactly.
int NextFov(int fov, int step) {
    if (step > 0) return fov < WidestFov ? fov + step : WidestFov;
    return fov > NarrowestFov ? fov + step : NarrowestFov;
}

// A reset puts letterbox back to 0 but leaves the step where it was; the cycle
// then picks up from the size on screen.
int NextLetterboxStep(int step, int letterbox) {
    if (abs(step) != letterbox) step = letterbox;
    return step == LetterboxTurn ? LetterboxTurnedStep : step + 1;
}

int MouseOffset(int position, uint32_t windowSize) {
    return TruncateToInt32(position - windowSize * 0.5);
}

static int Toggled(int flag) {
    return flag == 0 ? 1 : 0;
}

static const KeyCommand* FindIn(const KeyCommand* table, size_t count, int key) {
    for (size_t i = 0; i < count; i++)
        if (table[i].key == key) return &table[i];
    return nullptr;
}

const KeyCommand* FindKeyCommand(unsigned char key) {
    int folded = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    return FindIn(KeyTable, sizeof KeyTable / sizeof KeyTable[0], folded);
}

const KeyCommand* FindSpecialKeyCommand(int key) {
    return FindIn(SpecialKeyTable, sizeof SpecialKeyTable / sizeof SpecialKeyTable[0], key);
}

CommandMessage CarryOutCommand(const KeyCommand& command) {
    CommandMessage message = {command.form, command.messages[0], 0.0, 0};
    switch (command.effect) {
    case E::Scale:
        message.doubleValue = ScaleSetting(*command.value, command.amount);
        break;
    case E::Shift:
        message.doubleValue = ShiftSetting(*command.value, command.amount);
        break;
    case E::Toggle:
    case E::Help:
    case E::FullScreen:
        *command.flag = Toggled(*command.flag);
        if (command.form == M::Text) message.text = command.messages[*command.flag];
        break;
    case E::Fov:
        Settings.fov = NextFov(Settings.fov, int(command.amount));
        message.doubleValue = Settings.fov;
        break;
    case E::Letterbox:
        LetterboxStep = NextLetterboxStep(LetterboxStep, Settings.letterbox);
        Settings.letterbox = abs(LetterboxStep);
        message.intValue = Settings.letterbox;
        break;
    case E::PolyMode:
        Settings.polyMode = Settings.polyMode == LastPolyMode ? 0 : Settings.polyMode + 1;
        message.text = command.messages[Settings.polyMode];
        break;
    case E::Escape:
        Settings.clearEachFrame = 1;
        HelpShown = 0;
        FadeLevel = EscapeFadeLevel;
        break;
    case E::Reset: // all of it is the callback's: the reset sets the clear colour
        break;
    }
    return message;
}

void FormatCommandMessage(const CommandMessage& message, char* buffer, size_t size) {
    switch (message.form) {
    case M::None:
        snprintf(buffer, size, "%s", "");
        break;
    case M::Double:
        snprintf(buffer, size, message.text, message.doubleValue);
        break;
    case M::Int:
        snprintf(buffer, size, message.text, message.intValue);
        break;
    case M::Text:
        snprintf(buffer, size, "%s", message.text);
        break;
    }
}

// ---------------------------------------------------------------------------
// GLUT callbacks

void ShowCommandMessage(const CommandMessage& message) {
    switch (message.form) {
    case M::None:
        break;
    case M::Double:
        Overlay.ShowMessage(message.text, message.doubleValue);
        break;
    case M::Int:
        Overlay.ShowMessage(message.text, message.intValue);
        break;
    case M::Text:
        Overlay.ShowMessage(message.text);
        break;
    }
}

bool CommandAllowed(const KeyCommand& command, bool insideHost) {
    return !insideHost || (command.effect != E::Escape && command.effect != E::FullScreen);
}

void OnKeyboard(unsigned char key, int, int) {
    const KeyCommand* command = FindKeyCommand(key);
    if (command && CommandAllowed(*command, ShellOptions.hostWindow != 0)) {
        if (command->effect == E::Reset) {
            ResetParameters();
            RandomizeOscillators(ResetOscillatorCount);
        }
        CommandMessage message = CarryOutCommand(*command);
        // Closing the help page wipes its text now rather than at the next
        // frame; in Hyperspace it stays among the trails.
        if (command->effect == E::Help && HelpShown == 0 && Settings.clearEachFrame == 1)
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (command->effect == E::FullScreen) ApplyWindowMode();
        ShowCommandMessage(message);
    }
    OnOptionKey(char(key));
}

void OnOptionKey(char key) {
    if (key != 'O' && key != 'o') return;
    Settings.option = 0; // the cycle through no options always lands on 0
    Overlay.ShowMessage("No Options");
    glClearColor(0, 0, 0, 1);
}

void OnSpecialKey(int key, int, int) {
    const KeyCommand* command = FindSpecialKeyCommand(key);
    if (command) ShowCommandMessage(CarryOutCommand(*command));
}

void OnMouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON) return;
    if (state == GLUT_DOWN) MouseDragging = 1;
    if (state == GLUT_UP) MouseDragging = 0;
    OnMotion(x, y);
}

void OnMotion(int x, int y) {
    MouseOffsetX = MouseOffset(x, WindowWidth);
    MouseOffsetY = MouseOffset(y, WindowHeight);
}
