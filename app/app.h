// The application, the top floor: the bodies of the shell's hooks (PreInit,
// Init, DrawFrame, Shutdown), the global objects and main. It wires every
// subsystem together; nothing includes it.
#pragma once

#include "pictures/pictures.h"
#include "scene/scene.h" // DefaultPictureSeconds
#include "shell/shell.h"

// The application's state as at process start, for starting it again in the
// same process (the tests do, once a case): what Init and ResetParameters do
// not set themselves. Shutdown first releases what the last Init made.
void ResetApplicationState();

// Pure pieces of the frame sequence.
float NextFrameStep(double now, double lastFrameTime); // a step above 0.1 s becomes 0.05 s
float TitleCaptionAlpha(float nowSeconds);             // 1 at 0 s, 0 at 6 s, fastest at first

// A wallpaper host's settings as the program's values: the speed or size
// factor after that many presses of the faster key (below 0: the slower) from
// 1.0, each narrowed to a float as the key leaves it; the seconds a picture
// stays, within 1 to 86400 (not a number: the default 30).
float FactorAfterPresses(int presses);
double HostPictureSeconds(double seconds);

// The text --help or --version asks for (the first of them given), or null
// when the command line is all GLUT's.
const char* OwnOptionText(int argc, char** argv);

// The screensaver options, as a screensaver's host gives them: --root,
// --window-id ID, --window, --delay MICROSECONDS and --fps; and the
// pictures, --picture FILE (any number of times) and --pictures FOLDER.
struct SaverOptions {
    ShellSettings shell;
    bool fps = false; // the frame-rate readout on from the start and after a reset
    // The sheet's own pictures: --picture FILE (the first kept, all counted)
    // and --pictures FOLDER (the last given). Pointers into argv.
    const char* pictureFiles[PictureCandidateCapacity] = {};
    int pictureFileCount = 0;
    int pictureFilesGiven = 0;
    const char* pictureFolder = nullptr;
    double pictureSeconds = DefaultPictureSeconds; // --picture-time
};

// Takes these options out of argv, so GLUT gets the rest;
// `screensaverWindow` is the host's XSCREENSAVER_WINDOW, or null. Returns
// null, or the line (ending in a newline) that says what value is wrong.
const char* ReadSaverOptions(int* argc, char** argv, const char* screensaverWindow,
                             SaverOptions* options);

// What a Windows screensaver (.scr) is asked to do by its command line: no
// argument or /c[:HWND] the settings dialog, /s the screensaver, /p HWND the
// preview inside that window, /a [HWND] the old password change. The letter
// in either case after / or -, its value after a colon or as the next word.
enum class SaverMode { Settings, Run, Preview, ChangePassword, Invalid };
struct SaverCommand {
    SaverMode mode;
    bool hasWindow;  // a window handle was given
    uint64_t window; // the handle, as an unsigned decimal number
};
SaverCommand ReadSaverCommand(int argc, char** argv);
