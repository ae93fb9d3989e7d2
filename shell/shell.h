// The shell, the ground floor: process entry's start-up, the GLUT host and
// its callbacks, the millisecond frame clock and the window size, on the
// platform services of platform.h. It includes nothing above it; the
// application provides the hooks declared at the end.
#pragma once

#include <cstdint>

#include "shell/platform.h"

// Shell state. FrameClock is refreshed once per display callback, before
// DrawFrame; it is 0 until the first frame. The window size follows reshapes.
extern uint32_t FrameClock;
extern int64_t CounterStart;
extern int64_t CounterFrequency;
extern uint32_t WindowWidth;
extern uint32_t WindowHeight;
// The screen's whole scale (1, 2, ...): the overlay's text and the windowed
// size are multiplied by it. 1 until GLUT's window is made; then asked of the
// platform (QueryScreenScale) once the window exists and before each frame.
extern uint32_t ScreenScale;

// Milliseconds from start to counter, truncated toward zero, modulo 2^32, for
// any counter values and any frequency above 0, without overflow.
uint32_t FrameClockAt(int64_t counter, int64_t start, int64_t frequency);

// The clock stands still while the window cannot be seen: the start moves on by
// the time hidden, so the first frame after shows the motion where it stood,
// with an ordinary step. Counter values as FrameClockAt takes them, any order.
int64_t StartAfterHidden(int64_t start, int64_t hiddenAt, int64_t shownAt);
// Seconds between two counter values, for the time that passes while hidden.
double CounterSeconds(int64_t from, int64_t to, int64_t frequency);
// Whether a window status freeglut reports (glutWindowStatusFunc) means that
// nothing of the window can be seen: hidden (minimised) or fully covered.
bool StatusHidesWindow(int status);
// How often the hidden window's timer runs: the exit countdown and a host
// window's end are noticed at most this late, and it costs next to no processor.
constexpr unsigned HiddenTickMs = 100;

// How the shell runs, set by main from the program's options before RunShell;
// the defaults are the program's own full-screen window at full speed.
struct ShellSettings {
    uint64_t hostWindow = 0;             // draw inside this window of another program; 0: none
    uint32_t frameDelayMicroseconds = 0; // a pause after each frame; 0: none
    bool endOnTerminate = false;         // SIGTERM ends the run at once with status 0
    // A multisampled window (GLUT_MULTISAMPLE), the default; false: without
    // it, several times lighter on a software renderer, with rougher edges.
    bool smoothing = true;
    // Windows' own screensaver (.scr): with hostWindow its preview, else over
    // every monitor, ended by any input (PrepareSaverWindow).
    bool screensaver = false;
};
extern ShellSettings ShellOptions;

constexpr uint32_t MostFrameDelay = 10000000; // microseconds: ten seconds a frame
// The screensaver's pause when nothing else is saved: at most 50 frames a second.
constexpr uint32_t DefaultSaverDelay = 20000;

// The desktop's dots per inch as a whole scale, as toolkits round it: 96 dpi
// is 1, and from there the nearest whole multiple of 96, halves up (120 is 1,
// 144 and 192 are 2, 240 is 3); never below 1 nor above MostScreenScale. A
// dpi that is no number gives 1.
constexpr uint32_t BaseDpi = 96;
constexpr uint32_t MostScreenScale = 8; // 768 dpi; beyond it the texts' positions would not fit
uint32_t ScaleOfDpi(double dpi);
// The same for the text of X's Xft.dpi resource ("144", "96.5"): null, empty,
// or anything but a plain decimal number stands for 96.
uint32_t ScaleOfDpiResource(const char* value);

// An entry of a Windows folder's listing by its attributes (WIN32_FIND_DATA's,
// ListFolder on Windows): a junction or a link to a folder (a reparse point)
// is neither file nor folder, so a walk never enters one; hidden by the
// attribute; and a file that lives only in the cloud (a synced folder's
// placeholder, which a read would download: recall on data access, recall on
// open, offline) is not listed at all, so no pick of a picture starts a download.
struct AttributedEntry {
    bool listed;
    EntryKind kind;
    bool hidden;
};
AttributedEntry EntryOfAttributes(uint32_t attributes);

// Pure pieces of the screensaver as a program of its own (Windows' .scr).
// True when the file name ends in .scr, in any letter case.
bool HasScreensaverExtension(const char* fileName);
// The saved settings, each as read (null: missing or of another type); a
// value out of range gives that setting's default (the time per picture: the
// range's fallback).
SaverSettings SaverSettingsFrom(const uint32_t* delayMicroseconds, const uint32_t* showFrameRate,
                                const uint32_t* smoothing, const uint32_t* pictureSeconds,
                                const PictureSecondsRange& range);
// The rectangle holding every monitor's (right and bottom exclusive).
struct ScreenRect {
    int32_t left, top, right, bottom;
};
ScreenRect ScreenUnion(const ScreenRect* monitors, size_t count);
// Whether the pointer moved from where it was first seen by more than a hand's jitter.
constexpr int32_t PointerJitterPixels = 3;
bool MovedBeyondJitter(int32_t firstX, int32_t firstY, int32_t x, int32_t y);

// The shell.
[[noreturn]] void RunShell(int argc, char** argv); // the body of main
// Start-up up to Init: GLUT, the window, the shell's callbacks, the clock's start.
void StartShell(int* argc, char** argv);
[[noreturn]] void Quit();
// The size of the window the program draws inside (a screensaver's, a
// preview's), as its window took it when it was made; 0 x 0 for none.
void HostSize(uint32_t* width, uint32_t* height);
void OnReshape(int width, int height);
void OnDisplay();
void OnIdle();
void OnWindowStatus(int status); // hidden: no frames, a slow timer instead of the idle callback
extern bool WindowHidden;

// The application's hooks, defined above the shell (app/).
bool PreInit();
const char* GetWindowTitle();
bool Init();
bool DrawFrame();
void Shutdown();
// Between frames, where pictures can be handed over while the program runs
// (the page's): the sheet shows the pictures in `folder` instead; with none
// (null), the built-in ones again.
void ShowPictures(const char* folder);
// How long a picture stays at least, as the page's visitor chose: seconds
// within 1 to 86400; false, and the time unchanged, for any other value.
bool SetPictureTime(double seconds);
// While the window cannot be seen no frame is drawn and the frame clock stands
// still; about every HiddenTickMs the shell hands over the real `seconds` that
// passed, for what must go on meanwhile (the exit countdown).
void PassHiddenTime(float seconds);
