// A library preloaded into a GL program (LD_PRELOAD) that watches it from
// outside: it counts buffer swaps (through GLX or EGL), notes when the first
// one happened and the window's samples a pixel, and counts the OpenGL errors
// the program fetches and the uploads of large textures (the user's
// pictures) with their times, which of those pictures it draws in turn, and
// the intervals between its frames. The figures live in a small file mapped shared
// (path in ONDREL_PROBE), so a script can read them while the program runs
// and after it is gone. The program itself is not changed.
#include <cstdint>
#include <cstdlib> // getenv
#include <ctime>
#include <dlfcn.h>    // dlsym, RTLD_NEXT
#include <fcntl.h>    // open
#include <sys/mman.h> // mmap
#include <unistd.h>   // ftruncate, close

#include "frame_probe.h"

namespace {

ProbeFigures* Figures = nullptr;

uint64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// Runs as the program is loaded, before its main: the start of the start-up time.
__attribute__((constructor)) void OpenFigures() {
    uint64_t loaded = MonotonicNanoseconds();
    const char* path = getenv("ONDREL_PROBE");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(ProbeFigures)) == 0) {
        void* map = mmap(nullptr, sizeof(ProbeFigures), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            Figures = static_cast<ProbeFigures*>(map);
            Figures->loadedNs = loaded;
        }
    }
    close(fd);
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

constexpr unsigned SamplesQuery = 0x80A9; // GL_SAMPLES: the window's samples a pixel, 0 for none

// Around each swap; the program's context is current, so the first one reads
// the window's samples before it swaps.
void BeforeSwap() {
    if (!Figures || Figures->swaps != 0) return;
    static auto getIntegers = Next<void (*)(unsigned, int*)>("glGetIntegerv");
    int samples = 0;
    if (getIntegers) getIntegers(SamplesQuery, &samples);
    Figures->samples = uint64_t(samples);
}

uint64_t LastSwapNs = 0;

void AfterSwap() {
    if (!Figures) return;
    uint64_t now = MonotonicNanoseconds();
    if (Figures->swaps == 0) Figures->firstSwapNs = now;
    Figures->swaps = Figures->swaps + 1;
    if (LastSwapNs != 0) {
        uint64_t bucket = (now - LastSwapNs) / 500000;
        if (bucket >= ProbeFigures::IntervalBuckets) bucket = ProbeFigures::IntervalBuckets - 1;
        Figures->intervals[bucket] = Figures->intervals[bucket] + 1;
    }
    LastSwapNs = now;
}

// The user's pictures' textures by name, each with what tells its picture
// (taken from its top row as it is given); a handful are alive at a time.
constexpr int KnownCapacity = 64;
struct Known {
    unsigned name;
    uint64_t picture;
};
Known KnownTextures[KnownCapacity];
int KnownNext = 0;
unsigned Bound = 0;
uint64_t LastShown = 0;

constexpr unsigned RgbaFormat = 0x1908, UnsignedByte = 0x1401;

void NotePicture(int width, unsigned format, unsigned type, const void* pixels) {
    if (!pixels || format != RgbaFormat || type != UnsignedByte) return;
    const auto* texels = static_cast<const unsigned char*>(pixels);
    uint32_t hash = 2166136261u; // FNV-1a over the top row
    for (size_t i = 0; i < size_t(width) * 4; ++i)
        hash = (hash ^ texels[i]) * 16777619u;
    uint64_t picture =
        uint64_t(hash) << 24 | uint64_t(texels[0]) << 16 | uint64_t(texels[1]) << 8 | texels[2];
    for (Known& known : KnownTextures)
        if (known.name == Bound) {
            known.picture = picture;
            return;
        }
    KnownTextures[KnownNext] = {Bound, picture};
    KnownNext = (KnownNext + 1) % KnownCapacity;
}

void CountPicture() {
    uint64_t now = MonotonicNanoseconds();
    if (Figures->pictureUploads == 0) Figures->firstPictureNs = now;
    Figures->lastPictureNs = now;
    Figures->pictureUploads = Figures->pictureUploads + 1;
}

} // namespace

extern "C" void glXSwapBuffers(void* display, unsigned long drawable) {
    static auto next = Next<void (*)(void*, unsigned long)>("glXSwapBuffers");
    BeforeSwap();
    next(display, drawable);
    AfterSwap();
}

// Programs that draw through EGL, as the screensaver collection's hacks do.
extern "C" unsigned eglSwapBuffers(void* display, void* surface) {
    static auto next = Next<unsigned (*)(void*, void*)>("eglSwapBuffers");
    BeforeSwap();
    unsigned swapped = next(display, surface);
    AfterSwap();
    return swapped;
}

extern "C" void glTexImage2D(unsigned int target, int level, int internalFormat, int width,
                             int height, int border, unsigned int format, unsigned int type,
                             const void* pixels) {
    static auto next = Next<void (*)(unsigned int, int, int, int, int, int, unsigned int,
                                     unsigned int, const void*)>("glTexImage2D");
    next(target, level, internalFormat, width, height, border, format, type, pixels);
    // An empty texture made for a picture to arrive in is no upload yet.
    if (!Figures || width <= 128 || level != 0 || !pixels) return;
    NotePicture(width, format, type, pixels);
    CountPicture();
}

// A picture arriving a band at a time: it is known by its first band and
// counted as uploaded with its last, the 1 x 1 level.
extern "C" void glTexSubImage2D(unsigned int target, int level, int x, int y, int width, int height,
                                unsigned int format, unsigned int type, const void* pixels) {
    static auto next = Next<void (*)(unsigned int, int, int, int, int, int, unsigned int,
                                     unsigned int, const void*)>("glTexSubImage2D");
    next(target, level, x, y, width, height, format, type, pixels);
    if (!Figures) return;
    if (level == 0 && x == 0 && y == 0 && width > 128) NotePicture(width, format, type, pixels);
    if (level > 0 && width == 1 && height == 1) CountPicture();
}

extern "C" void glBindTexture(unsigned int target, unsigned int name) {
    static auto next = Next<void (*)(unsigned int, unsigned int)>("glBindTexture");
    next(target, name);
    Bound = name;
}

// Drawing with a picture bound: the sheet shows it.
extern "C" void glBegin(unsigned int mode) {
    static auto next = Next<void (*)(unsigned int)>("glBegin");
    if (Figures && Bound != 0)
        for (const Known& known : KnownTextures)
            if (known.name == Bound) {
                if (known.picture != LastShown) {
                    LastShown = known.picture;
                    uint64_t count = Figures->shownCount;
                    if (count < ProbeFigures::ShownCapacity) Figures->shown[count] = known.picture;
                    Figures->shownCount = count + 1;
                }
                break;
            }
    next(mode);
}

extern "C" unsigned int glGetError() {
    static auto next = Next<unsigned int (*)()>("glGetError");
    unsigned int error = next();
    if (error != 0 && Figures) {
        Figures->glErrors = Figures->glErrors + 1;
        Figures->lastGlError = error;
    }
    return error;
}
