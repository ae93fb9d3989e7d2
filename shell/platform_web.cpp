// The platform in the browser (Emscripten): the page's clock (the test
// entry's when the page is opened as it) and the pictures packed into the
// root of the virtual file system. The page's GLUT is web/'s.
// The clock stands still while the page is hidden or its wallpaper host has
// paused it (the page's GLUT keeps that clock): a browser draws no frames
// then, and the animation goes on where it was when the page is seen again
// instead of leaping over the time it was away.
#include <cerrno>       // errno, EISDIR, ENODEV
#include <cstdio>       // fopen, snprintf
#include <cstring>      // strcmp, strerror
#include <dirent.h>     // opendir, readdir, closedir
#include <sys/stat.h>   // fstat, stat, S_ISREG
#include <emscripten.h> // EMSCRIPTEN_KEEPALIVE

#include "shell/platform.h"
#include "web/web.h"
#include "shell/shell.h" // ShowPictures, SetPictureTime

namespace {

constexpr int64_t CountsPerSecond = 1000000; // the counter counts microseconds
constexpr int64_t CountsPerMs = CountsPerSecond / 1000;

} // namespace

int64_t QueryCounter() {
    double ms = PageTestEntry() ? PageTestClockMs() : PageSeenMs();
    return int64_t(ms * double(CountsPerMs));
}

int64_t QueryCounterFrequency() {
    return CountsPerSecond;
}

// The pictures are packed into the root, which is the working directory, so
// the first place looked in has them; there is no executable's folder.
bool ExecutableFolder(char*, size_t) {
    return false;
}

bool InstalledFolder(char*, size_t) {
    return false;
}

FILE* OpenRegularFile(const char* fileName) {
    FILE* file = fopen(fileName, "rb");
    if (!file) return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        int error = fstat(fileno(file), &status) != 0 ? errno
                    : S_ISDIR(status.st_mode)         ? EISDIR
                                                      : ENODEV;
        fclose(file);
        errno = error;
        return nullptr;
    }
    return file;
}

// The page's virtual file system: the packed pictures and those dropped on it.
bool ListFolder(const char* folder, bool (*visit)(const FolderEntry& entry, void* context),
                void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        // The virtual file system tells the kind; the page makes no links.
        EntryKind kind = entry->d_type == DT_DIR ? EntryKind::Folder
                         : entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN
                             ? EntryKind::File
                             : EntryKind::Other;
        if (!visit(FolderEntry{entry->d_name, kind, entry->d_name[0] == '.'}, context)) break;
    }
    closedir(dir);
    return true;
}

bool IdentifyFolder(const char* folder, FolderIdentity* identity) {
    struct stat status;
    if (stat(folder, &status) != 0) return false;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    *identity = {uint64_t(status.st_dev), uint64_t(status.st_ino)};
    return true;
}

bool StartThread(const char*, void (*)(void*), void*) {
    return false; // the page has one thread: its pictures load at once
}

void LowerThreadPriority() {
    // The page runs no thread of its own.
}

const char* SystemErrorText(int error, char* text, size_t size) {
    // One thread: strerror's buffer is never shared.
    snprintf(text, size, "%s", strerror(error));
    return text;
}

char** ProgramArguments(int*, char** argv) {
    return argv;
}

void ConnectStandardStreams() {
    // Standard output and error are the page's console, connected from the start.
}

// The page's GLUT hands the program CSS pixels and draws them at the device
// pixel ratio, so the overlay already has the screen's scale.
uint32_t QueryScreenScale() {
    return 1;
}

void PauseMicroseconds(uint32_t) {
    // The browser paces the frames; a page must not block its one thread.
}

// The visitor's pictures are gone (forgotten, or none could be read): the
// built-in ones come back at once. The page calls it from an event handler,
// between two frames.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_pictures() {
    ShowPictures(nullptr);
}

// The time a picture stays at least, from the page's address or its pictures
// panel; 0 when the value is out of range and nothing changed.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_picture_time(double seconds) {
    return SetPictureTime(seconds) ? 1 : 0;
}
