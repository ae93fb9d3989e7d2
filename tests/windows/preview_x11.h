// The X side of the screensaver's tests, apart from the tests' own Screen
// (Xlib has one too): the root's map events, the pixels Wine draws GL into
// inside another process's window, and the pointer's look.
#pragma once

#include <cstdint>
#include <vector>

class XWatch {
  public:
    XWatch(); // opens DISPLAY and starts watching the root's windows
    ~XWatch();
    bool ok() const { return display_ != nullptr; }
    // Wine draws GL inside another process's window into an X window of that
    // size held by a 1 x 1 window off the screen's corner; 0 when there is none.
    unsigned long FindPreviewDrawable(int width, int height);
    // Its pixels, from its own pixmap (it is redirected by the Composite extension).
    bool Grab(unsigned long window, int* width, int* height, std::vector<uint8_t>* rgb);
    // Windows made on the root larger than 1 x 1 and mapped since the start.
    int MappedTopLevels();
    // Whether the pointer shows nothing where it stands now (XFixes' cursor image).
    bool PointerInvisible();

  private:
    void* display_;
};
