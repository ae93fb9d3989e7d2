// The program's own two options, read before GLUT sees the command line:
// --help and --version print their text and end the run; every other
// argument is GLUT's.
#include <cstdio>  // snprintf
#include <cstring> // strcmp

#include "app/app.h"
#include "resources/resources.h"

#ifndef ONDREL_VERSION
#error "the build defines ONDREL_VERSION from project()"
#endif

namespace {

// Room for the usage text; no heap, so one fixed buffer.
char AnswerText[2048];

const char Usage[] =
    "Usage: ondrel [GLUT option]...\n"
    "A full-screen, real-time 3-D animation: a waving picture sheet in a cloud of\n"
    "pale stars, steered from the keyboard and mouse.\n"
    "\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Every other argument goes to GLUT unchanged; its common options are\n"
    "-display DISPLAY (the X display to use), -sync, -gldebug, -direct and\n"
    "-indirect.\n"
    "\n"
    "Keys: press ? while it runs for the help page that lists them all; drag\n"
    "with the left mouse button to turn the world; Escape quits after about\n"
    "1.8 seconds.\n"
    "\n"
    "Each of font.bmp, morvash128.bmp and tiskcolor128.bmp is read from the\n"
    "working directory, else from the program's own folder, else from\n"
    "%s relative to that folder; a picture found nowhere is\n"
    "drawn untextured.\n"
    "\n"
    "See ondrel(6) for more.\n";

} // namespace

const char* OwnOptionText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--version") == 0) {
            snprintf(AnswerText, sizeof AnswerText, "ondrel %s\n", ONDREL_VERSION);
            return AnswerText;
        }
        if (strcmp(argv[i], "--help") == 0) {
            snprintf(AnswerText, sizeof AnswerText, Usage, DataFolderFromExecutable);
            return AnswerText;
        }
    }
    return nullptr;
}
