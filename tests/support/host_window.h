// A top-level X window for the program to draw inside, as a screensaver's
// host gives one, on a connection of its own that watches the root window
// from before the start for any other window made, mapped or moved there.
// Xlib stays in its source file: its Screen would clash with the tests' own.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

std::string HexWindowId(unsigned long id); // upper case, as the screensaver daemon writes it

class HostWindow {
  public:
    HostWindow(int x, int y, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool Ready() const { return display_ != nullptr; }
    unsigned long id() const { return window_; }
    // Windows other than the host made, mapped or moved onto the root so far.
    std::vector<std::string> Strangers();
    unsigned long Child();                    // the program's window inside, or 0
    bool ChildHasSize(int width, int height); // and is shown
    void Resize(int width, int height);
    void Destroy();

  private:
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0, window_ = 0;
};
