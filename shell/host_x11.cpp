// The X Window System's own: drawing inside another program's X window, such
// as a screensaver's (GLUT's window is made inside the host instead of on the
// screen's root, takes the host's size, and the run ends at once when the host
// goes away), and the screen's scale from the server's resources.
#include <cstdio>   // fprintf
#include <dlfcn.h>  // dlsym, RTLD_NEXT, RTLD_DEFAULT
#include <unistd.h> // _exit
#include <X11/Xlib.h>
#include <X11/Xresource.h> // XrmGetStringDatabase, XrmGetResource

#include "shell/shell.h" // ScaleOfDpiResource

namespace {

Window Host = 0;
bool Armed = false; // until GLUT's window is made
Display* HostDisplay = nullptr;
Window Child = 0; // GLUT's window, inside the host
unsigned int ChildWidth = 0, ChildHeight = 0;
int FailedRequests = 0;
constexpr int ErrorTextSize = 160;

int CountFailure(Display*, XErrorEvent*) {
    FailedRequests++;
    return 0;
}

// Once inside, the host's disappearance, and this window's with it, ends the
// run cleanly; any other X error is a fault, ended with status 1.
// _exit: exit() would hang in freeglut's clean-up of the broken window.
int EndWithHost(Display* display, XErrorEvent* error) {
    bool gone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                (error->resourceid == Host || error->resourceid == Child);
    if (gone) _exit(0);
    char text[ErrorTextSize] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "ondrel: X error inside window 0x%lx: %s (request %d.%d, resource 0x%lx)\n",
            Host, text, error->request_code, error->minor_code, error->resourceid);
    _exit(1);
}

bool IsRoot(Display* display, Window window) {
    for (int screen = 0; screen < ScreenCount(display); screen++)
        if (RootWindow(display, screen) == window) return true;
    return false;
}

[[noreturn]] void Refuse(const char* what) {
    fprintf(stderr, "ondrel: %s 0x%lx\n", what, Host);
    _exit(1); // before GLUT has a window: nothing to clean up
}

} // namespace

void PrepareHostWindow(uint64_t host) {
    Host = host;
    Armed = true;
}

void FollowHostWindow() {
    // Still armed after GLUT made its window: it went past this program's
    // XCreateWindow (a freeglut bound to Xlib's own), so onto the screen.
    if (Armed) {
        fprintf(stderr, "ondrel: cannot draw into window 0x%lx: GLUT made its window elsewhere\n",
                Host);
        _exit(1);
    }
    if (!HostDisplay) return;
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    XGetGeometry(HostDisplay, Host, &root, &x, &y, &width, &height, &border, &depth);
    if (width == ChildWidth && height == ChildHeight) return;
    ChildWidth = width;
    ChildHeight = height;
    // freeglut hears of its own window's new size and reshapes.
    XResizeWindow(HostDisplay, Child, width, height);
}

void HostWindowSize(uint32_t* width, uint32_t* height) {
    *width = Child ? ChildWidth : 0;
    *height = Child ? ChildHeight : 0;
}

// freeglut makes its window on the root and waits until it is mapped. Made
// inside the host from the start, it never shows on the screen for an instant
// and freeglut's wait for the map still ends. Every other window is made as asked.
extern "C" Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned int width,
                                unsigned int height, unsigned int border, int depth,
                                unsigned int windowClass, Visual* visual, unsigned long mask,
                                XSetWindowAttributes* attributes) {
    using Create = Window (*)(Display*, Window, int, int, unsigned int, unsigned int, unsigned int,
                              int, unsigned int, Visual*, unsigned long, XSetWindowAttributes*);
    static Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "XCreateWindow"));
    if (!Armed || !IsRoot(display, parent))
        return next(display, parent, x, y, width, height, border, depth, windowClass, visual, mask,
                    attributes);
    Armed = false;

    XSync(display, False);
    XSetErrorHandler(CountFailure);
    XWindowAttributes host;
    if (!XGetWindowAttributes(display, Host, &host) || FailedRequests)
        Refuse("there is no window to draw into:");
    Window window =
        next(display, Host, 0, 0, width, height, 0, depth, windowClass, visual, mask, attributes);
    XSync(display, False);
    if (FailedRequests) Refuse("cannot draw into window");
    XSetErrorHandler(EndWithHost);
    HostDisplay = display;
    Child = window;
    ChildWidth = width;
    ChildHeight = height;
    return window;
}

// As desktop toolkits do: the Xft.dpi resource the session loaded into the
// server (xrdb), not the screen's stated physical size, which is often wrong.
// Xlib reads the resources once, when the display is opened, so once is enough.
uint32_t QueryScreenScale() {
    static uint32_t scale = 0;
    if (scale != 0) return scale;
    // The display GLUT opened, its window current. Looked up rather than
    // linked: the builds over the GL layer have GLX's library but not its header.
    using CurrentDisplay = Display* (*)();
    auto current = reinterpret_cast<CurrentDisplay>(dlsym(RTLD_DEFAULT, "glXGetCurrentDisplay"));
    Display* display = current ? current() : nullptr;
    if (!display) return 1;
    const char* resources = XResourceManagerString(display);
    XrmDatabase database = nullptr;
    const char* value = nullptr;
    if (resources) {
        XrmInitialize();
        database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue found;
        if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &found))
            value = found.addr;
    }
    scale = ScaleOfDpiResource(value);
    if (database) XrmDestroyDatabase(database);
    return scale;
}
