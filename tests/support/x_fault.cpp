// Preloaded into the program (LD_PRELOAD) by the embedding tests: after a few
// frames it sends one X request that fails, on the program's own connection,
// as a fault of the program's own would. ONDREL_X_FAULT names it: "pixmap"
// frees a pixmap that does not exist, "window" maps a window that does not.
// Either id is one the connection never used, so no other resource is hit.
#include <cstdlib> // getenv
#include <cstring> // strcmp
#include <dlfcn.h> // dlsym, RTLD_NEXT
#include <X11/Xlib.h>

namespace {

constexpr int FramesBeforeFault = 5;

} // namespace

extern "C" void glXSwapBuffers(Display* display, unsigned long drawable) {
    static auto next =
        reinterpret_cast<void (*)(Display*, unsigned long)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static int frames = 0;
    next(display, drawable);
    if (++frames != FramesBeforeFault) return;
    const char* fault = getenv("ONDREL_X_FAULT");
    if (!fault) return;
    XID unused = XAllocID(display);
    if (strcmp(fault, "pixmap") == 0) XFreePixmap(display, unused);
    if (strcmp(fault, "window") == 0) XMapWindow(display, unused);
    XFlush(display);
}
