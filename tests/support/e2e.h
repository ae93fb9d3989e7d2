// Drives the real program: starts build/ondrel (or another copy) on the test
// X server in a temporary folder holding the assets, waits for its window,
// sends real key and mouse events with xdotool and grabs the screen with xwd.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows from the top of the screen

    const uint8_t* At(int x, int y) const {
        return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
    bool Lit(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] | p[1] | p[2]) != 0;
    }
    // Pixels in [x0, x1) x [y0, y1) that are not black.
    int CountLit(int x0, int y0, int x1, int y1) const;
    // Writes a PNG (for docs/ screenshots).
    bool SavePng(const std::string& path) const;
};

// The start-up hint "Press ? key for Help Screen", like every key's message,
// stands at the top left, inside this box.
constexpr int TextBoxX1 = 330, TextBoxY1 = 80;
// Fails the calling test unless the text in that box is drawn as letters:
// with the font they stand apart, dark columns between them; without it each
// character is a white quad wider than the pen's advance, so the line is one
// solid block.
void ExpectGlyphs(const Screen& s, const char* what);

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Polls `done` every 50 ms until it holds or `seconds` have passed.
bool WaitUntil(const std::function<bool()>& done, double seconds);

// A fresh folder under $TMPDIR (else /tmp) whose name starts with `prefix`.
// Throws when none can be made: a test must stop then, not go on with an
// empty name and write into the root folder.
std::string MakeTempFolder(const std::string& prefix);

// Runs a shell command, returns its exit status and (optionally) its output.
int RunCommand(const std::string& command, std::string* output = nullptr);
// A word for that command that stands for `text` exactly: a path with spaces,
// quotes or letters beyond ASCII (the tree may be checked out anywhere).
std::string ShellQuoted(const std::string& text);
// The environment that preloads a shared library into a program (for env):
// by its name, its folder on the library path, as LD_PRELOAD splits at spaces.
std::vector<std::string> PreloadVariables(const std::string& library);

// Starts a command line through the shell in the background; returns its pid.
int Spawn(const std::string& command);
// Ends a process Spawn or StartXServer started: SIGTERM, SIGKILL after 5 s;
// reaps it. Nothing for a pid of 0 or less.
void Stop(int pid);
// An X server of the test's own (Xvfb on a display number it picks itself,
// -nolisten tcp) with one screen of `screen` ("1024x768x24") and the extra
// arguments; returns its pid once it listens, with its name (":N") in
// *display, or -1 when it did not start.
int StartXServer(const std::string& screen, const std::vector<std::string>& extra,
                 std::string* display);

// The whole screen of an X display (DISPLAY's when none is named), read with
// xwd; an empty Screen when it cannot be read.
Screen GrabScreen(const std::string& display = "");

class Program {
  public:
    // withAssets false starts the program in a folder without the BMP files;
    // wrapper is a command line the program runs under (a tracer, say);
    // arguments follow the program's name.
    explicit Program(bool withAssets = true, const std::vector<std::string>& wrapper = {},
                     const std::vector<std::string>& arguments = {});
    // Runs `binary` in a fresh folder that `prepare` fills first, under
    // `wrapper` when one is given.
    Program(const std::string& binary, const std::function<void(const std::string&)>& prepare,
            const std::vector<std::string>& wrapper = {});
    ~Program(); // kills the process if it still runs, removes the folder
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The window titled "Quorvane" exists; remembers its id.
    bool WaitForWindow(double seconds = 30);
    WindowGeometry Geometry() const;
    bool WaitForSize(int width, int height, double seconds = 20);
    // The window exists and has the whole screen's size, which it gives back.
    bool WaitForFullScreen(int* width = nullptr, int* height = nullptr);
    // Waits until the frame clock has passed this many seconds of run time.
    void Sleep(double seconds) const;

    // Real events through the X server (XTEST). keysym as xdotool names it:
    // "u", "question", "Escape", "space", "F"...
    void Key(const std::string& keysym);
    void MouseMove(int x, int y);
    void MouseDown(int button);
    void MouseUp(int button);

    Screen Grab() const;
    bool Running();
    // Waits for the process to end; true with its exit status when it did.
    bool WaitExit(double seconds, int* status);
    std::string Output() const;      // what it wrote on standard output
    std::string ErrorOutput() const; // and on standard error (kept in the log as well)
    int pid() const { return pid_; }
    const std::string& folder() const { return folder_; }

  private:
    void Start(std::vector<std::string> command);

    std::string folder_;
    std::string window_;
    int pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};
