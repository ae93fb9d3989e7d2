// What a platform provides the program: one source file per system
// (platform_posix.cpp, platform_windows.cpp, platform_web.cpp), picked by the
// build. Nothing else of the program is written for a particular system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A monotonic counter and its counts per second (at least 1000), behind the frame clock.
int64_t QueryCounter();
int64_t QueryCounterFrequency();

// The running executable's folder, without a trailing separator, in `folder`.
// False when it cannot be told or does not fit in `size` bytes.
bool ExecutableFolder(char* folder, size_t size);

// A regular file (or a link to one) opened for binary reading; null for
// anything else, a pipe, device, socket or folder included, without blocking.
FILE* OpenRegularFile(const char* fileName);

// Makes standard output reach the console the program was started from, for
// --help and --version: a window program on Windows has none of its own
// unless its output was redirected. Nothing to do elsewhere.
void ConnectStandardOutput();
