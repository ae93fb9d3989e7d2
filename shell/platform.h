// What a platform provides the program: one source file per system
// (platform_posix.cpp, platform_windows.cpp, platform_web.cpp), picked by the
// build, and drawing inside another program's window where the window system
// has such a thing (host_x11.cpp; host_none.cpp elsewhere). Nothing else of
// the program is written for a particular system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A monotonic counter and its counts per second (at least 1000), behind the frame clock.
int64_t QueryCounter();
int64_t QueryCounterFrequency();

// The running executable's folder, without a trailing separator, in `folder`.
// False when it cannot be told or does not fit in `size` bytes.
bool ExecutableFolder(char* folder, size_t size);

// The folder a setup program installed the program and its pictures into,
// UTF-8, without a trailing separator: on Windows the InstallDir value under
// HKEY_LOCAL_MACHINE\Software\Ondrel, so the screensaver it puts in the
// system folder finds the pictures. False when there is none or it does not
// fit in `size` bytes; always false elsewhere, where packages need none.
bool InstalledFolder(char* folder, size_t size);

// A regular file (or a link to one) opened for binary reading; null for
// anything else, a pipe, device, socket or folder included, without blocking.
// On failure errno tells why: ENOENT, EACCES, EISDIR for a folder, ENODEV
// for any other file that is not a regular one.
FILE* OpenRegularFile(const char* fileName);

// A folder's entry as ListFolder tells it: its name (UTF-8) and kind, links
// followed (a link to a folder is a folder, a broken one neither). On
// Windows a junction or a link to a folder (a reparse point) is neither, so a
// walk never enters one, and a file that lives only in the cloud is not listed
// (EntryOfAttributes); hidden: a name starting with a dot, and on Windows also
// the hidden attribute.
enum class EntryKind : uint8_t { File, Folder, Other };
struct FolderEntry {
    const char* name;
    EntryKind kind;
    bool hidden;
};
// Calls `visit` with each entry of a folder, "." and ".." left out, in the
// system's order, until it returns false; so a huge folder is never read
// whole. False, with errno set, when the folder cannot be read. Safe on any
// thread.
bool ListFolder(const char* folder, bool (*visit)(const FolderEntry& entry, void* context),
                void* context);
// What makes a folder the one it is, whatever path reaches it (device and
// inode; on Windows the volume's serial number and the file index), so a walk
// can tell a folder it is already inside. False when it cannot be told.
struct FolderIdentity {
    uint64_t volume, file;
};
bool IdentifyFolder(const char* folder, FolderIdentity* identity);

// Runs `work(context)` on a thread of its own, detached: nothing waits for
// it, and the process may end while it runs. `name` (at most 15 bytes) is
// what the system shows for it, where it shows one (Linux: /proc's comm). False where there are no
// threads (the page) or none can be started: the caller does the work itself.
bool StartThread(const char* name, void (*work)(void* context), void* context);

// Lowers the calling thread's priority below the frames' (a loader's):
// nice 10 on Linux, below normal on Windows; nothing in the page.
void LowerThreadPriority();

// The system's text for an errno value, written into `text` (`size` bytes)
// and returned: unlike strerror, safe while other threads ask too.
const char* SystemErrorText(int error, char* text, size_t size);

// The command line as UTF-8, for main to read: argv itself, except on
// Windows, where argv holds the ANSI code page and the wide command line is
// converted instead. The result lives as long as the process.
char** ProgramArguments(int* argc, char** argv);

// Makes standard output and standard error reach the console the program was
// started from, for --help, --version and a wrong option's line: a window
// program on Windows has none of its own unless they were redirected.
// Nothing to do elsewhere.
void ConnectStandardStreams();

// The screen's whole scale for the overlay's text and the windowed size
// (ScaleOfDpi), once GLUT's window is made; cheap enough for every frame. On
// X11 (host_x11.cpp) the Xft.dpi resource of the display GLUT opened, read
// once, 96 when it is not set; on Windows the window's own DPI, which follows
// it to a monitor of another scale; the page's GLUT scales by the device pixel
// ratio itself: 1.
uint32_t QueryScreenScale();

// Sleeps the calling thread for about this long (a frame's pause).
void PauseMicroseconds(uint32_t microseconds);

// Drawing inside a window another program gives, such as a screensaver's.
// Before the GLUT window is made: it is then made inside `host`, never on the
// screen itself; a host that does not exist ends the process with status 1 and
// a line on standard error.
void PrepareHostWindow(uint64_t host);
// Right after the GLUT window is made, then once per frame: the window takes
// the host's size. When the host is gone the process ends at once with status
// 0; a window made outside the host, or any other X error, ends it with status
// 1 and a line on standard error.
void FollowHostWindow();
// The size FollowHostWindow last gave the window (the host's); 0 x 0 before
// and where there are no such windows.
void HostWindowSize(uint32_t* width, uint32_t* height);

// The screensaver as a program of its own, as Windows runs one (saver_windows.cpp;
// saver_none.cpp elsewhere, where no program is one).
// The seconds a picture stays at least, as the settings take them: the
// sheet's bounds and default, handed down by the application.
struct PictureSecondsRange {
    uint32_t least, most, fallback;
};
struct SaverSettings {
    uint32_t delayMicroseconds; // the pause after each frame
    bool showFrameRate;
    bool smoothing = true;                // the multisampled window
    const char* picturesFolder = nullptr; // UTF-8, as --pictures takes it; null for none
    uint32_t pictureSeconds = 0;          // the time per picture, within the range given
};
// True when this program was started as the system's screensaver (on
// Windows: its file's name ends in .scr).
bool IsScreensaverProgram();
// The user's saved settings; the default for each one missing or wrong.
SaverSettings LoadSaverSettings(const PictureSecondsRange& pictureSeconds);
// The settings dialog, modal to `owner` (0: the foreground window); OK saves
// them, Cancel nothing. Returns the process's exit status.
int ShowSaverSettings(uint64_t owner, const PictureSecondsRange& pictureSeconds);
// Before the GLUT window is made: `preview` 0 makes it one topmost window
// over every monitor, without cursor or task bar button, that any key, button,
// pointer move beyond a jitter or the system's request ends at once with
// status 0; otherwise it is made inside the window `preview` from the start,
// never on the screen itself, and a `preview` that is no window ends the
// process with status 1.
void PrepareSaverWindow(uint64_t preview);
// Once per frame for the preview: it takes its window's size; when that window
// is gone the process ends at once with status 0.
void FollowSaverWindow();
// The preview's window size as the window last took it; 0 x 0 for none.
void SaverWindowSize(uint32_t* width, uint32_t* height);
