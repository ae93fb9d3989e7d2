// Process entry: the program's own options first, then the shell.
#include <cstdio>  // fputs
#include <cstdlib> // getenv

#include "app/app.h"
#include "controls/controls.h" // FpsClockDefault

int main(int argc, char** argv) {
    // Answered without a display: GLUT never starts, no window opens.
    if (const char* text = OwnOptionText(argc, argv)) {
        ConnectStandardOutput();
        fputs(text, stdout);
        return 0;
    }
    SaverOptions options;
    if (const char* wrong =
            ReadSaverOptions(&argc, argv, getenv("XSCREENSAVER_WINDOW"), &options)) {
        fputs(wrong, stderr);
        return 1;
    }
    ShellOptions = options.shell;
    FpsClockDefault = options.fps ? 1 : 0;
    RunShell(argc, argv);
}
