// The platform in the browser (Emscripten): the page's clock (the test
// entry's when the page is opened as it) and the pictures packed into the
// root of the virtual file system. The page's GLUT is web/'s.
#include <cstdio>       // fopen
#include <sys/stat.h>   // fstat, S_ISREG
#include <emscripten.h> // emscripten_get_now

#include "shell/platform.h"
#include "web/web.h"

namespace {

constexpr int64_t CountsPerSecond = 1000000; // the counter counts microseconds
constexpr int64_t CountsPerMs = CountsPerSecond / 1000;

} // namespace

int64_t QueryCounter() {
    double ms = PageTestEntry() ? PageTestClockMs() : emscripten_get_now();
    return int64_t(ms * double(CountsPerMs));
}

int64_t QueryCounterFrequency() {
    return CountsPerSecond;
}

// The pictures are packed into the root, which is the working directory, so
// the first place looked in has them; there is no executable's folder.
bool ExecutableFolder(char*, size_t) {
    return false;
}

FILE* OpenRegularFile(const char* fileName) {
    FILE* file = fopen(fileName, "rb");
    if (!file) return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

void ConnectStandardOutput() {
    // Standard output is the page's console, connected from the start.
}

void PauseMicroseconds(uint32_t) {
    // The browser paces the frames; a page must not block its one thread.
}
