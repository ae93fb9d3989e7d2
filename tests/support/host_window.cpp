#include "host_window.h"

#include <cstdio>
#include <X11/Xlib.h>

std::string HexWindowId(unsigned long id) {
    char text[32];
    snprintf(text, sizeof text, "0x%lX", id);
    return text;
}

HostWindow::HostWindow(int x, int y, int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSetWindowAttributes attributes;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    window_ = XCreateWindow(display_, root_, x, y, unsigned(width), unsigned(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(display_, window_);
    XSync(display_, False);
}

HostWindow::~HostWindow() {
    if (display_) XCloseDisplay(display_);
}

std::vector<std::string> HostWindow::Strangers() {
    std::vector<std::string> seen;
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        Window w = 0;
        const char* what = nullptr;
        if (event.type == CreateNotify) w = event.xcreatewindow.window, what = "made";
        if (event.type == MapNotify) w = event.xmap.window, what = "mapped";
        if (event.type == ReparentNotify && event.xreparent.parent == root_)
            w = event.xreparent.window, what = "moved onto the root";
        if (what && w != window_) seen.push_back(HexWindowId(w) + " " + what);
    }
    return seen;
}

unsigned long HostWindow::Child() {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window child = 0;
    if (XQueryTree(display_, window_, &root, &parent, &children, &count) && count > 0)
        child = children[0];
    if (children) XFree(children);
    return child;
}

bool HostWindow::ChildHasSize(int width, int height) {
    Window child = Child();
    XWindowAttributes a;
    return child && XGetWindowAttributes(display_, child, &a) && a.width == width &&
           a.height == height && a.map_state == IsViewable;
}

void HostWindow::Resize(int width, int height) {
    XResizeWindow(display_, window_, unsigned(width), unsigned(height));
    XSync(display_, False);
}

void HostWindow::Destroy() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}
