// The platform in the browser (Emscripten): the page's clock (the test
// entry's when the page is opened as it) and the pictures packed into the
// root of the virtual file system. The page's GLUT is web/'s.
// The clock stands still while the page is hidden: a browser draws no
// frames then, and the animation goes on where it was when the page is
// seen again instead of leaping over the time it was away.
#include <cstdio>       // fopen
#include <sys/stat.h>   // fstat, S_ISREG
#include <emscripten.h> // EM_JS

#include "shell/platform.h"
#include "web/web.h"

namespace {

constexpr int64_t CountsPerSecond = 1000000; // the counter counts microseconds
constexpr int64_t CountsPerMs = CountsPerSecond / 1000;

// performance.now() less the time the page has been hidden.
EM_JS(double, SeenMs, (), {
    var clock = Module.seenClock;
    if (!clock) {
        clock = Module.seenClock = {
            hiddenMs : 0,
            hiddenSince : document.hidden ? performance.now() : -1
        };
        document.addEventListener(
            'visibilitychange', function() {
                var now = performance.now();
                if (document.hidden) {
                    if (clock.hiddenSince < 0) clock.hiddenSince = now;
                } else if (clock.hiddenSince >= 0) {
                    clock.hiddenMs += now - clock.hiddenSince;
                    clock.hiddenSince = -1;
                }
            });
    }
    var now = performance.now();
    return now - clock.hiddenMs - (clock.hiddenSince >= 0 ? now - clock.hiddenSince : 0);
});

} // namespace

int64_t QueryCounter() {
    double ms = PageTestEntry() ? PageTestClockMs() : SeenMs();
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
