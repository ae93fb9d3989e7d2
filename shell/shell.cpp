// The GLUT host: start-up order, the shell's callbacks, the frame clock and
// the one orderly way out. A window that cannot be seen draws nothing and
// waits on a slow timer, its frame clock standing still.
#include <cmath>   // floor, isnan
#include <csignal> // signal, SIGTERM
#include <cstdio>  // printf
#include <cstdlib> // exit, _Exit, strtod
#include <GL/glut.h>

#include "shell/shell.h"

uint32_t FrameClock = 0;
int64_t CounterStart = 0;
int64_t CounterFrequency = 0;
uint32_t WindowWidth = 640;
uint32_t WindowHeight = 480;
uint32_t ScreenScale = 1;
ShellSettings ShellOptions;
// While the window cannot be seen: when it was hidden, the hidden timer's
// last run, and which hiding the running timer belongs to (a timer left from
// an earlier hiding finds a newer number and stops).
bool WindowHidden = false;
static int64_t HiddenAt = 0;
static int64_t LastHiddenTick = 0;
static int HiddenGeneration = 0;

namespace {

constexpr uint64_t MsPerSecond = 1000;

// floor(part * 1000 / frequency) for part < frequency, by binary long
// multiplication: the remainder stays below the frequency, so nothing overflows
// whatever the frequency.
uint64_t FractionMs(uint64_t part, uint64_t frequency) {
    uint64_t ms = 0, rest = 0;
    for (uint64_t bit = 512; bit != 0; bit >>= 1) {
        ms <<= 1;
        rest <<= 1;
        if (rest >= frequency) rest -= frequency, ++ms;
        if (MsPerSecond & bit) {
            rest += part;
            if (rest >= frequency) rest -= frequency, ++ms;
        }
    }
    return ms;
}

// A screensaver's host ends it with SIGTERM and wants it gone at once; _Exit
// is safe inside a signal handler.
void EndAtOnce(int) {
    std::_Exit(0);
}

} // namespace

uint32_t FrameClockAt(int64_t counter, int64_t start, int64_t frequency) {
    // (counter - start) x 1000 / frequency, truncated toward zero, low 32 bits.
    // Whole seconds and the remainder apart: the product (counter - start) x
    // 1000 would pass 2^63 after about 106 days at 1e9 counts per second.
    bool backwards = counter < start;
    uint64_t elapsed =
        backwards ? uint64_t(start) - uint64_t(counter) : uint64_t(counter) - uint64_t(start);
    uint64_t perSecond = uint64_t(frequency);
    // Unsigned, so the seconds' product wraps modulo 2^64; its low 32 bits are exact.
    uint64_t ms = elapsed / perSecond * MsPerSecond + FractionMs(elapsed % perSecond, perSecond);
    return backwards ? uint32_t(0) - uint32_t(ms) : uint32_t(ms);
}

int64_t StartAfterHidden(int64_t start, int64_t hiddenAt, int64_t shownAt) {
    // Modulo 2^64, as the counter differences FrameClockAt takes.
    return int64_t(uint64_t(start) + (uint64_t(shownAt) - uint64_t(hiddenAt)));
}

double CounterSeconds(int64_t from, int64_t to, int64_t frequency) {
    return double(int64_t(uint64_t(to) - uint64_t(from))) / double(frequency);
}

// Windows' file attributes, as its headers name them.
constexpr uint32_t AttributeHidden = 0x2, AttributeDirectory = 0x10, AttributeReparsePoint = 0x400,
                   AttributeOffline = 0x1000, AttributeRecallOnOpen = 0x40000,
                   AttributeRecallOnDataAccess = 0x400000;
constexpr uint32_t CloudOnly =
    AttributeOffline | AttributeRecallOnOpen | AttributeRecallOnDataAccess;

AttributedEntry EntryOfAttributes(uint32_t attributes) {
    bool folder = (attributes & AttributeDirectory) != 0;
    EntryKind kind = folder && (attributes & AttributeReparsePoint) ? EntryKind::Other
                     : folder                                       ? EntryKind::Folder
                                                                    : EntryKind::File;
    // A folder is entered: its listing is names only, and its files are judged one by one.
    return AttributedEntry{folder || (attributes & CloudOnly) == 0, kind,
                           (attributes & AttributeHidden) != 0};
}

bool StatusHidesWindow(int status) {
    return status == GLUT_HIDDEN || status == GLUT_FULLY_COVERED;
}

uint32_t ScaleOfDpi(double dpi) {
    if (std::isnan(dpi)) return 1;
    double scale = std::floor(dpi / BaseDpi + 0.5);
    if (scale < 1) return 1;
    return scale > MostScreenScale ? MostScreenScale : uint32_t(scale);
}

uint32_t ScaleOfDpiResource(const char* value) {
    if (!value) return 1;
    char* end = nullptr;
    double dpi = std::strtod(value, &end);
    // Only digits and one point, as the resource is written: no hex, no "inf".
    bool plain = end != value;
    for (const char* p = value; p != end && plain; p++)
        plain = (*p >= '0' && *p <= '9') || *p == '.';
    while (plain && (*end == ' ' || *end == '\t'))
        end++;
    return plain && *end == 0 ? ScaleOfDpi(dpi) : 1;
}

void Quit() {
    Shutdown();
    exit(0);
}

void OnReshape(int width, int height) {
    WindowWidth = uint32_t(width);
    WindowHeight = uint32_t(height);
    glViewport(0, 0, width, height);
}

void OnDisplay() {
    FrameClock = FrameClockAt(QueryCounter(), CounterStart, CounterFrequency);
    ScreenScale = QueryScreenScale();
    if (!DrawFrame()) Quit();
    glutSwapBuffers();
}

// The window takes its host's size; the run ends when the host is gone.
static void FollowHost() {
    if (ShellOptions.screensaver)
        FollowSaverWindow();
    else
        FollowHostWindow();
}

void HostSize(uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    if (ShellOptions.hostWindow == 0) return;
    if (ShellOptions.screensaver)
        SaverWindowSize(width, height);
    else
        HostWindowSize(width, height);
}

void OnIdle() {
    if (ShellOptions.hostWindow != 0) FollowHost();
    if (ShellOptions.frameDelayMicroseconds != 0)
        PauseMicroseconds(ShellOptions.frameDelayMicroseconds);
    glutPostRedisplay();
}

namespace {

void OnHiddenTick(int generation) {
    if (!WindowHidden || generation != HiddenGeneration) return;
    if (ShellOptions.hostWindow != 0) FollowHost();
    int64_t now = QueryCounter();
    float seconds = float(CounterSeconds(LastHiddenTick, now, CounterFrequency));
    LastHiddenTick = now;
    glutTimerFunc(HiddenTickMs, OnHiddenTick, generation);
    PassHiddenTime(seconds);
}

} // namespace

void OnWindowStatus(int status) {
    bool hidden = StatusHidesWindow(status);
    if (hidden == WindowHidden) return;
    WindowHidden = hidden;
    int64_t now = QueryCounter();
    if (hidden) {
        HiddenAt = LastHiddenTick = now;
        glutIdleFunc(nullptr); // freeglut sleeps between timers then
        glutTimerFunc(HiddenTickMs, OnHiddenTick, ++HiddenGeneration);
    } else {
        CounterStart = StartAfterHidden(CounterStart, HiddenAt, now);
        glutIdleFunc(OnIdle);
        glutPostRedisplay();
    }
}

void StartShell(int* argc, char** argv) {
    if (ShellOptions.endOnTerminate) std::signal(SIGTERM, EndAtOnce);
    // freeglut has no forms taking an exit routine; it ends the process with exit() itself.
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH |
                        (ShellOptions.smoothing ? GLUT_MULTISAMPLE : 0));
    glutInitWindowSize(int(WindowWidth), int(WindowHeight));
    // Without a window manager freeglut places an unpositioned window at
    // (-1, -1), and its full-screen fallback then lands one pixel off the
    // corner; an explicit origin makes full screen cover the whole screen.
    glutInitWindowPosition(0, 0);
    if (ShellOptions.screensaver)
        PrepareSaverWindow(ShellOptions.hostWindow);
    else if (ShellOptions.hostWindow != 0)
        PrepareHostWindow(ShellOptions.hostWindow);
    glutCreateWindow(GetWindowTitle());
    if (ShellOptions.hostWindow != 0) FollowHost();
    ScreenScale = QueryScreenScale(); // for Init's first message
    glutReshapeFunc(OnReshape);
    glutDisplayFunc(OnDisplay);
    glutIdleFunc(OnIdle);
    glutWindowStatusFunc(OnWindowStatus);
    CounterFrequency = QueryCounterFrequency();
    CounterStart = QueryCounter();
}

void RunShell(int argc, char** argv) {
    if (!PreInit()) {
        printf("App returned false on PreInit(), we shouldn't really continue.\n");
        exit(0);
    }
    StartShell(&argc, argv);
    if (!Init()) {
        printf("App failed to initialize.\n");
        exit(0);
    }
    glutMainLoop();
    Quit();
}
