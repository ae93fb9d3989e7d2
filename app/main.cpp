// Process entry: the program's own options first, then the shell.
#include <cerrno>  // errno
#include <cstdio>  // fputs, fclose, fprintf
#include <cstdlib> // getenv
#include <cstring> // strerror

#include "app/app.h"
#include "controls/controls.h"   // FpsClockDefault
#include "resources/resources.h" // SetPictureSources

// Prints an option's answer; a write that fails (a full disk, /dev/full) is
// an error, as for any command-line tool. Only fclose reports what the
// stream still held.
static int PrintAnswer(const char* text) {
    ConnectStandardOutput();
    if (fputs(text, stdout) >= 0 && fclose(stdout) == 0) return 0;
    fprintf(stderr, "ondrel: write error: %s\n", strerror(errno));
    return 1;
}

int main(int argc, char** argv) {
    argv = ProgramArguments(&argc, argv); // UTF-8, whatever the system's code page
    // Answered without a display: GLUT never starts, no window opens.
    if (const char* text = OwnOptionText(argc, argv)) return PrintAnswer(text);
    SaverOptions options;
    if (const char* wrong =
            ReadSaverOptions(&argc, argv, getenv("XSCREENSAVER_WINDOW"), &options)) {
        fputs(wrong, stderr);
        return 1;
    }
    ShellOptions = options.shell;
    SetPictureSources(options.pictureFiles, options.pictureFileCount, options.pictureFilesGiven,
                      options.pictureFolder);
    FpsClockDefault = options.fps ? 1 : 0;
    RunShell(argc, argv);
}
