// The shell, the ground floor: process entry's start-up, the GLUT host and
// its callbacks, the millisecond frame clock and its platform counter, and
// the window size. It includes nothing else of the program; the application
// above it provides the hooks declared at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Shell state. FrameClock is refreshed once per display callback, before
// DrawFrame; it is 0 until the first frame. The window size follows reshapes.
extern uint32_t FrameClock;
extern int64_t CounterStart;
extern int64_t CounterFrequency;
extern uint32_t WindowWidth;
extern uint32_t WindowHeight;

// Platform code: the monotonic counter (clock.cpp) and file opening (open_file.cpp).
int64_t QueryCounter();
int64_t QueryCounterFrequency();
// A regular file (or a link to one) opened for binary reading; null for
// anything else, a pipe, device, socket or folder included, without blocking.
FILE* OpenRegularFile(const char* fileName);

// The running executable's folder, without a trailing slash, in `folder`
// (executable.cpp, platform code). False when it cannot be told or does not
// fit in `size` bytes.
bool ExecutableFolder(char* folder, size_t size);

// Milliseconds from start to counter, truncated toward zero, modulo 2^32, for
// any counter values and any frequency above 0, without overflow.
uint32_t FrameClockAt(int64_t counter, int64_t start, int64_t frequency);

// Truncates toward zero like a cast to int32_t, for every value: NaN gives
// ifNaN, a value beyond the range the nearest end (convert.cpp).
int32_t TruncateToInt32(double value, int32_t ifNaN = 0);

// The shell.
int RunShell(int argc, char** argv); // the body of main; does not return
// Start-up up to Init: GLUT, the window, the shell's callbacks, the clock's start.
void StartShell(int* argc, char** argv);
[[noreturn]] void Quit();
void OnReshape(int width, int height);
void OnDisplay();
void OnIdle();

// The application's hooks, defined above the shell (app/).
bool PreInit();
const char* GetWindowTitle();
bool Init();
bool DrawFrame();
void Shutdown();
