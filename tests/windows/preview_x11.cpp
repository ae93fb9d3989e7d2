#include "preview_x11.h"

#include <set>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>

#define DISPLAY_ static_cast<Display*>(display_)

XWatch::XWatch() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    XSelectInput(DISPLAY_, DefaultRootWindow(DISPLAY_), SubstructureNotifyMask);
    XSync(DISPLAY_, False);
}

XWatch::~XWatch() {
    if (display_) XCloseDisplay(DISPLAY_);
}

unsigned long XWatch::FindPreviewDrawable(int width, int height) {
    Display* display = DISPLAY_;
    Window root = DefaultRootWindow(display), parent, *top = nullptr, *inner = nullptr;
    unsigned int count = 0, innerCount = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &top, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, top[i], &a) || a.width != 1 || a.height != 1) continue;
        if (!XQueryTree(display, top[i], &root, &parent, &inner, &innerCount)) continue;
        for (unsigned int j = 0; j < innerCount; ++j)
            if (XGetWindowAttributes(display, inner[j], &a) && a.width == width &&
                a.height == height && a.map_state == IsViewable)
                found = inner[j];
        if (inner) XFree(inner);
    }
    if (top) XFree(top);
    return found;
}

bool XWatch::Grab(unsigned long window, int* width, int* height, std::vector<uint8_t>* rgb) {
    Display* display = DISPLAY_;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return false;
    Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    XImage* image =
        XGetImage(display, pixmap, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XFreePixmap(display, pixmap);
    if (!image) return false;
    *width = a.width;
    *height = a.height;
    rgb->resize(size_t(a.width) * size_t(a.height) * 3);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = &(*rgb)[(size_t(y) * size_t(a.width) + size_t(x)) * 3];
            p[0] = uint8_t(pixel >> 16);
            p[1] = uint8_t(pixel >> 8);
            p[2] = uint8_t(pixel);
        }
    XDestroyImage(image);
    return true;
}

int XWatch::MappedTopLevels() {
    Display* display = DISPLAY_;
    XSync(display, False);
    std::set<Window> large;
    int mapped = 0;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify &&
            (event.xcreatewindow.width > 1 || event.xcreatewindow.height > 1))
            large.insert(event.xcreatewindow.window);
        if (event.type == ConfigureNotify &&
            (event.xconfigure.width > 1 || event.xconfigure.height > 1))
            large.insert(event.xconfigure.window);
        if (event.type == MapNotify && large.count(event.xmap.window)) ++mapped;
    }
    return mapped;
}

bool XWatch::PointerInvisible() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(DISPLAY_);
    if (!cursor) return false;
    bool invisible = true;
    for (int i = 0; i < int(cursor->width) * int(cursor->height); ++i)
        if ((cursor->pixels[i] >> 24) != 0) invisible = false; // alpha
    XFree(cursor);
    return invisible;
}
