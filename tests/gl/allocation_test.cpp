// Steady frames make no heap allocation from the program's own code, while
// the GL driver below it allocates as it likes.
//
// How an allocation is told apart: every allocation on this thread while
// counting is on has its stack walked (the unwinder, from inside the
// allocator) up to the frame of the function that switched counting on. If
// any frame on the way lies in a shared object other than the C and C++
// runtime (libc, libm, libstdc++, libgcc_s, the loader, the sanitizer
// runtimes), the allocation was made on behalf of a library the program
// called, that is GL, GLU, GLUT or X, and it is the driver's. Otherwise only
// this executable (the program's code) and the runtime are on the stack: the
// program allocated, directly or through the runtime (new, strdup, a growing
// string). A walk that stops short of the counting frame is counted apart.
// No address list of the driver is needed, and allocations on the renderer's
// own threads never count.
//
// The allocations are seen by a replaced malloc family that hands on to
// glibc's; under AddressSanitizer, which owns malloc, through the allocator
// hooks it offers for this.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <link.h> // dl_iterate_phdr
#include <string>
#include <unistd.h>
#include <unwind.h> // _Unwind_Backtrace
#include <GL/freeglut.h>

#include "fixtures.h"
#include "gl_fixture.h"

#include "controls/controls.h"
#include "overlay/overlay.h"
#include "shell/shell.h"

#if defined(__SANITIZE_ADDRESS__)
#define ONDREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDREL_ASAN 1
#endif
#endif

#ifdef ONDREL_ASAN
// From the sanitizer runtime's allocator interface; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

// ---- Counting ------------------------------------------------------------------

struct AllocationCount {
    long own = 0;        // the program's code (and this test's)
    long driver = 0;     // made inside a library the program called
    long unresolved = 0; // the stack could not be walked to the counting frame
};

// Code address ranges of the shared objects that count as neither the
// program nor the runtime; taken when counting is switched on.
struct Range {
    uintptr_t begin, end;
};
Range Foreign[64];
int ForeignCount = 0;

thread_local bool Counting = false;
thread_local bool InHook = false;
thread_local uintptr_t CountingFrame = 0; // the counting function's frame
AllocationCount Count;

bool IsRuntime(const char* path) {
    static const char* const runtime[] = {"/libc.so",     "/libm.so",       "/libstdc++.so",
                                          "/libgcc_s.so", "/ld-linux",      "/libasan.so",
                                          "/libubsan.so", "/libpthread.so", "/libdl.so",
                                          "/libmvec.so",  "linux-vdso.so"};
    for (const char* name : runtime)
        if (strstr(path, name)) return true;
    return false;
}

int NoteForeign(dl_phdr_info* info, size_t, void*) {
    // The first entry, with an empty name, is this executable.
    if (info->dlpi_name[0] == '\0' || IsRuntime(info->dlpi_name)) return 0;
    for (int n = 0; n < info->dlpi_phnum && ForeignCount < 64; n++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[n];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        Foreign[ForeignCount++] = {begin, begin + segment.p_memsz};
    }
    return 0;
}

bool InForeign(uintptr_t address) {
    for (int n = 0; n < ForeignCount; n++)
        if (address >= Foreign[n].begin && address < Foreign[n].end) return true;
    return false;
}

struct Walk {
    bool foreign = false;
    bool reached = false;
};

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* data) {
    Walk* walk = static_cast<Walk*>(data);
    // The stack grows down: a frame whose CFA lies above the counting
    // function's frame address is that function or one of its callers.
    if (_Unwind_GetCFA(context) > CountingFrame) {
        walk->reached = true;
        return _URC_END_OF_STACK;
    }
    if (InForeign(_Unwind_GetIP(context))) walk->foreign = true;
    return _URC_NO_REASON;
}

void NoteAllocation() {
    if (!Counting || InHook) return;
    InHook = true;
    Walk walk;
    _Unwind_Backtrace(VisitFrame, &walk);
    if (!walk.reached)
        Count.unresolved++;
    else if (walk.foreign)
        Count.driver++;
    else
        Count.own++;
    InHook = false;
}

// Runs `body` with counting on and returns what it allocated on this thread.
template <typename Body> __attribute__((noinline)) AllocationCount CountAllocations(Body body) {
    ForeignCount = 0;
    dl_iterate_phdr(NoteForeign, nullptr);
    // The frame address, not a local's: a sanitizer may keep locals on a heap.
    CountingFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    Count = AllocationCount();
    Counting = true;
    body();
    Counting = false;
    return Count;
}

} // namespace

#ifdef ONDREL_ASAN
// AddressSanitizer calls these from inside its allocator.
namespace {
void OnSanitizerMalloc(const volatile void*, size_t) {
    NoteAllocation();
}
void OnSanitizerFree(const volatile void*) {}
struct InstallHooks {
    InstallHooks() {
        __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree);
    }
} Installed;
} // namespace
#else
// glibc's allocator under its own names; free and the rest stay glibc's.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    NoteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    NoteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    NoteAllocation();
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    NoteAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    NoteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
    NoteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *block = p;
    return 0;
}
}
#endif

namespace {

// ---- The counter itself --------------------------------------------------------

__attribute__((noinline)) void AllocateWithNew() {
    delete new volatile int(1);
}
__attribute__((noinline)) void AllocateThroughLibc() {
    free(strdup("a text long enough"));
}
__attribute__((noinline)) void AllocateThroughLibstdcxx() {
    std::string text(100, 'x');
    text += text;
    volatile char last = text.back();
    (void)last;
}
__attribute__((noinline)) void CompileDisplayList() {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_POINTS);
    for (int n = 0; n < 100; n++)
        glVertex3d(n, n, n);
    glEnd();
    glEndList();
    glDeleteLists(list, 1);
}

class AllocationCounterTest : public GLTest {};

// If the counter missed allocations made by our own code (directly, or on our
// behalf by the runtime), or blamed the driver's on us, the frame test below
// would prove nothing.
TEST_F(AllocationCounterTest, TellsOwnAllocationsFromTheDriversOnes) {
    struct Case {
        const char* name;
        void (*body)();
        bool own; // else the driver's
    } cases[] = {{"new", AllocateWithNew, true},
                 {"strdup in libc", AllocateThroughLibc, true},
                 {"std::string in libstdc++", AllocateThroughLibstdcxx, true},
                 {"display list in the driver", CompileDisplayList, false}};
    for (const Case& c : cases) {
        c.body(); // once before, so lazy set-up inside the libraries is done
        AllocationCount count = CountAllocations(c.body);
        EXPECT_EQ(count.unresolved, 0) << c.name;
        if (c.own) {
            EXPECT_GE(count.own, 1) << c.name;
            EXPECT_EQ(count.driver, 0) << c.name;
        } else {
            EXPECT_EQ(count.own, 0) << c.name;
            EXPECT_GE(count.driver, 1) << c.name;
        }
    }
}

// ---- Steady frames -------------------------------------------------------------

class SteadyFrameTest : public ProgramTest {
  protected:
    // Frames as the shell runs them, 16 ms apart, from `milliseconds` on.
    static void RunFrames(uint32_t* milliseconds, int frames) {
        for (int n = 0; n < frames; n++) {
            FrameClock = *milliseconds += 16;
            DrawFrame();
            glutSwapBuffers();
        }
    }
};

// Every part of the frame in turn: the caption and the start-up hint, the bare
// scene, and the overlays and toggles a viewer switches on. The first frames
// of each settle the driver (shaders compiled on first use).
TEST_F(SteadyFrameTest, HundredFramesAllocateNothingOfTheirOwn) {
    struct Case {
        const char* name;
        uint32_t startMs;
        void (*set)();
    } cases[] = {
        {"caption and hint", 0, [] {}},
        {"defaults, nothing on the overlay", 10000, [] {}},
        {"readout, help page, message, lighting", 10000,
         [] {
             Settings.fpsClock = 1;
             HelpShown = 1;
             Settings.spotLights = 1;
             Overlay.ShowMessage("Textures %d\n", 1);
         }},
        {"untextured wireframe in hyperspace, no stars", 10000,
         [] {
             Settings.textures = 0;
             Settings.polyMode = 1;
             Settings.clearEachFrame = 0;
             Settings.universe = 0;
         }},
    };
    for (const Case& c : cases) {
        SetDefaultSettings(Settings);
        HelpShown = 0;
        uint32_t clock = c.startMs;
        FrameClock = clock;
        c.set();
        RunFrames(&clock, 10);
        AllocationCount count = CountAllocations([&] { RunFrames(&clock, 100); });
        EXPECT_EQ(count.own, 0) << c.name;
        EXPECT_EQ(count.unresolved, 0) << c.name;
        RecordProperty(std::string("driver allocations, ") + c.name, int(count.driver));
    }
    Settings.fpsClock = 0;
    HelpShown = 0;
}

} // namespace
