// The platform on Windows: the performance counter, the module's file name
// for the executable's folder, the C library for opening a picture, and the
// frame's pause.
#include <windows.h> // QueryPerformanceCounter, QueryPerformanceFrequency, GetModuleFileNameA, Sleep

#include "shell/platform.h"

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

bool ExecutableFolder(char* folder, size_t size) {
    DWORD length = GetModuleFileNameA(nullptr, folder, DWORD(size));
    if (length == 0 || length >= size) return false; // a truncated path is no path
    folder[length] = 0;
    for (DWORD i = length; i-- > 0;)
        if (folder[i] == '\\' || folder[i] == '/') {
            folder[i] = 0;
            return true;
        }
    return false;
}

FILE* OpenRegularFile(const char* fileName) {
    return fopen(fileName, "rb");
}

void PauseMicroseconds(uint32_t microseconds) {
    Sleep(DWORD((uint64_t(microseconds) + 999) / 1000)); // whole milliseconds, rounded up
}
