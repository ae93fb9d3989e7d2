// Process entry: the program's own options first, then the shell; as the
// system's screensaver (Windows' .scr), the system's arguments instead.
#include <cerrno>  // errno
#include <cstdio>  // fputs, fclose, fprintf
#include <cstdlib> // getenv
#include <cstring> // strerror

#include "app/app.h"
#include "controls/controls.h" // FpsClockDefault
#include "pictures/pictures.h" // SetPictureSources
#include "scene/scene.h"       // PictureTimeSeconds

// Prints an option's answer; a write that fails (a full disk, /dev/full) is
// an error, as for any command-line tool. Only fclose reports what the
// stream still held.
static int PrintAnswer(const char* text) {
    ConnectStandardStreams();
    if (fputs(text, stdout) >= 0 && fclose(stdout) == 0) return 0;
    fprintf(stderr, "ondrel: write error: %s\n", strerror(errno));
    return 1;
}

// The time per picture the screensaver's settings take: the sheet's own bounds.
static constexpr PictureSecondsRange SaverPictureSeconds{
    uint32_t(LeastPictureSeconds), uint32_t(MostPictureSeconds), uint32_t(DefaultPictureSeconds)};

// The screensaver with the user's saved settings, its own window over every
// monitor or the preview inside the window given; GLUT gets no argument.
[[noreturn]] static void RunSaver(const SaverCommand& command, char* programName) {
    SaverSettings saved = LoadSaverSettings(SaverPictureSeconds);
    ShellOptions.screensaver = true;
    ShellOptions.hostWindow = command.mode == SaverMode::Preview ? command.window : 0;
    ShellOptions.frameDelayMicroseconds = saved.delayMicroseconds;
    ShellOptions.smoothing = saved.smoothing;
    FpsClockDefault = saved.showFrameRate ? 1 : 0;
    PictureTimeSeconds = saved.pictureSeconds;
    // As --pictures FOLDER would.
    if (saved.picturesFolder) SetPictureSources(nullptr, 0, 0, saved.picturesFolder);
    char* glutArguments[] = {programName, nullptr};
    RunShell(1, glutArguments);
}

static int RunAsScreensaver(int argc, char** argv) {
    SaverCommand command = ReadSaverCommand(argc, argv);
    switch (command.mode) {
    case SaverMode::Settings:
        return ShowSaverSettings(command.hasWindow ? command.window : 0, SaverPictureSeconds);
    case SaverMode::ChangePassword:
        return 0; // nothing to change since Windows 95
    case SaverMode::Run:
    case SaverMode::Preview:
        // A handle of 0 names no window.
        if (command.mode == SaverMode::Preview && command.window == 0) return 1;
        RunSaver(command, argv[0]);
    case SaverMode::Invalid:
        break;
    }
    return 1;
}

int main(int argc, char** argv) {
    argv = ProgramArguments(&argc, argv); // UTF-8, whatever the system's code page
    if (IsScreensaverProgram()) return RunAsScreensaver(argc, argv);
    // Answered without a display: GLUT never starts, no window opens.
    if (const char* text = OwnOptionText(argc, argv)) return PrintAnswer(text);
    SaverOptions options;
    if (const char* wrong =
            ReadSaverOptions(&argc, argv, getenv("XSCREENSAVER_WINDOW"), &options)) {
        ConnectStandardStreams();
        fputs(wrong, stderr);
        return 1;
    }
    ShellOptions = options.shell;
    SetPictureSources(options.pictureFiles, options.pictureFileCount, options.pictureFilesGiven,
                      options.pictureFolder);
    PictureTimeSeconds = options.pictureSeconds;
    FpsClockDefault = options.fps ? 1 : 0;
    RunShell(argc, argv);
}
