// The monotonic counter behind the frame clock, one of the two pieces of
// platform code (open_file.cpp is the other).
#include "shell/shell.h"

#ifdef _WIN32
#include <windows.h> // QueryPerformanceCounter, QueryPerformanceFrequency

int64_t QueryCounter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t QueryCounterFrequency() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

#else
#include <time.h> // clock_gettime, CLOCK_MONOTONIC

int64_t QueryCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t QueryCounterFrequency() {
    return 1000000000;
}

#endif
