// The program's own options, read before GLUT sees the command line:
// --help and --version print their text and end the run; the screensaver
// options are taken out and handed to the shell; every other argument is GLUT's.
#include <cstdio>  // snprintf
#include <cstring> // strcmp, strncmp

#include "app/app.h"
#include "resources/resources.h"

#ifndef ONDREL_VERSION
#error "the build defines ONDREL_VERSION from project()"
#endif

namespace {

// Room for the usage text and for a wrong value's line; no heap, so fixed buffers.
char AnswerText[4096];
char ErrorText[512];

const char Usage[] =
    "Usage: ondrel [OPTION]... [GLUT option]...\n"
    "A full-screen, real-time 3-D animation: a waving picture sheet in a cloud of\n"
    "pale stars, steered from the keyboard and mouse.\n"
    "\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "As a screensaver (see ondrel(6) for xscreensaver):\n"
    "  --root            draw inside the window XSCREENSAVER_WINDOW names, or\n"
    "                    full screen when it is unset\n"
    "  --window-id ID    draw inside the window ID (decimal or 0x hex); wins\n"
    "                    over --root\n"
    "  --window          a window of its own, full screen (the default)\n"
    "  --delay MICROSECONDS\n"
    "                    pause this long after each frame (0 to 10000000;\n"
    "                    20000 keeps it below 50 frames a second)\n"
    "  --fps             show the frame-rate readout from the start\n"
    "  --no-smoothing    a window without multisampling: rougher edges, several\n"
    "                    times less work for a software renderer\n"
    "Inside another window the cursor is left alone and Escape and f do\n"
    "nothing: the host decides the size and when the run ends. With --root or\n"
    "--window-id, SIGTERM ends the run at once with status 0.\n"
    "\n"
    "Your own pictures on the sheet, instead of the two built-in ones:\n"
    "  --picture FILE    a PNG, JPEG, WebP, HEIC, AVIF, BMP or GIF file; may be\n"
    "                    given several times\n"
    "  --pictures FOLDER the pictures in FOLDER and its subfolders, picked and\n"
    "                    ordered anew at each start\n"
    "The sheet changes among up to 9 of them, each shown as its centre square at\n"
    "1024 x 1024, upright as stored and in sRGB from its colour profile; a file\n"
    "that cannot be shown is left out with one line on standard error. Each may\n"
    "have 64 megapixels and 256 MB at most, so that none costs more than about\n"
    "2 s and 300 MB to show.\n"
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

namespace {

const char WindowIdForm[] = "a window id, a decimal or 0x hex number above 0";

// Digits only, in base 10 or, where `hex` allows, after 0x in 16; at most `most`.
bool ReadNumber(const char* text, bool hex, uint32_t most, uint32_t* value) {
    unsigned base = 10;
    if (hex && (strncmp(text, "0x", 2) == 0 || strncmp(text, "0X", 2) == 0)) {
        base = 16;
        text += 2;
    }
    if (*text == 0) return false;
    uint64_t number = 0;
    for (; *text; text++) {
        char c = *text;
        unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                         : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                : 16;
        if (digit >= base) return false;
        number = number * base + digit;
        if (number > most) return false;
    }
    *value = uint32_t(number);
    return true;
}

bool ReadWindowId(const char* text, uint32_t* id) {
    return ReadNumber(text, true, UINT32_MAX, id) && *id != 0;
}

const char* Wrong(const char* what, const char* wants, const char* text) {
    snprintf(ErrorText, sizeof ErrorText, "ondrel: %s wants %s, not \"%s\"\n", what, wants, text);
    return ErrorText;
}

} // namespace

const char* ReadSaverOptions(int* argc, char** argv, const char* screensaverWindow,
                             SaverOptions* options) {
    bool root = false, idGiven = false;
    uint32_t id = 0;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* word = argv[i];
        bool wantsValue = strcmp(word, "--window-id") == 0 || strcmp(word, "--delay") == 0 ||
                          strcmp(word, "--picture") == 0 || strcmp(word, "--pictures") == 0;
        if (wantsValue && i + 1 >= *argc) {
            snprintf(ErrorText, sizeof ErrorText, "ondrel: %s wants a value\n", word);
            return ErrorText;
        }
        if (strcmp(word, "--root") == 0) {
            root = true;
        } else if (strcmp(word, "--window") == 0) {
            root = false;
        } else if (strcmp(word, "--fps") == 0) {
            options->fps = true;
        } else if (strcmp(word, "--no-smoothing") == 0) {
            options->shell.smoothing = false;
        } else if (strcmp(word, "--window-id") == 0) {
            const char* value = argv[++i];
            if (!ReadWindowId(value, &id)) return Wrong(word, WindowIdForm, value);
            idGiven = true;
        } else if (strcmp(word, "--delay") == 0) {
            const char* value = argv[++i];
            uint32_t delay = 0;
            if (!ReadNumber(value, false, MostFrameDelay, &delay)) {
                char wants[80];
                snprintf(wants, sizeof wants, "microseconds, a whole number from 0 to %u",
                         unsigned(MostFrameDelay));
                return Wrong(word, wants, value);
            }
            options->shell.frameDelayMicroseconds = delay;
        } else if (strcmp(word, "--picture") == 0) {
            const char* value = argv[++i];
            if (options->pictureFileCount < PictureCandidateCapacity)
                options->pictureFiles[options->pictureFileCount++] = value;
            ++options->pictureFilesGiven;
        } else if (strcmp(word, "--pictures") == 0) {
            options->pictureFolder = argv[++i]; // empty: none, as a settings dialog may send
        } else {
            argv[kept++] = argv[i];
        }
    }
    // GLUT reads up to argc, and argv keeps its terminating null.
    for (int i = kept; i < *argc; ++i)
        argv[i] = nullptr;
    *argc = kept;

    if (!idGiven && root && screensaverWindow && *screensaverWindow) {
        if (!ReadWindowId(screensaverWindow, &id))
            return Wrong("XSCREENSAVER_WINDOW", WindowIdForm, screensaverWindow);
        idGiven = true;
    }
    options->shell.hostWindow = idGiven ? id : 0;
    options->shell.endOnTerminate = root || idGiven;
    return nullptr;
}
