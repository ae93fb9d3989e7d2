// The platform on Linux and other POSIX systems: the monotonic clock,
// /proc/self/exe for the executable's folder, opening a picture without
// blocking on a pipe or a device, listing a folder, a worker thread, and the
// frame's pause.
#include <cerrno>         // errno, EISDIR, ENODEV
#include <dirent.h>       // opendir, readdir, closedir, dirfd
#include <fcntl.h>        // open, O_RDONLY, O_NONBLOCK, O_NOCTTY, O_CLOEXEC
#include <cstring>        // strcmp, strerror_r
#include <sys/resource.h> // getpriority, setpriority, PRIO_PROCESS
#include <sys/stat.h>     // fstat, fstatat, stat, S_ISREG
#include <system_error>   // system_error
#include <thread>         // thread
#include <time.h>         // clock_gettime, CLOCK_MONOTONIC, nanosleep
#include <unistd.h>       // readlink, close, syscall
#ifdef __linux__
#include <sys/syscall.h> // SYS_gettid
#endif

#include "shell/platform.h"

int64_t QueryCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t QueryCounterFrequency() {
    return 1000000000;
}

bool ExecutableFolder(char* folder, size_t size) {
    if (size < 2) return false;
    // readlink neither terminates the text nor says when it cut it short.
    ssize_t length = readlink("/proc/self/exe", folder, size - 1);
    if (length <= 0 || size_t(length) >= size - 1) return false;
    folder[length] = 0;
    for (ssize_t i = length; i-- > 0;)
        if (folder[i] == '/') {
            folder[i == 0 ? 1 : i] = 0; // a program in / keeps its slash
            return true;
        }
    return false;
}

bool InstalledFolder(char*, size_t) {
    return false; // the installed pictures are found through ../share/ondrel
}

FILE* OpenRegularFile(const char* fileName) {
    // A named pipe would block the open until a writer came and a device never
    // ends: open without blocking and keep only a regular file (a link is followed).
    int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status;
    FILE* file = nullptr;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(fd, "rb");
    if (!file) {
        int error = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        close(fd);
        errno = error;
    }
    return file;
}

namespace {

// The kind of an entry, from the listing when it tells, else from the entry itself.
EntryKind KindOf(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) return EntryKind::File;
    if (entry->d_type == DT_DIR) return EntryKind::Folder;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return EntryKind::Other;
    struct stat status;
    if (fstatat(dirfd(dir), entry->d_name, &status, 0) != 0) return EntryKind::Other;
    return S_ISREG(status.st_mode)   ? EntryKind::File
           : S_ISDIR(status.st_mode) ? EntryKind::Folder
                                     : EntryKind::Other;
}

} // namespace

bool ListFolder(const char* folder, bool (*visit)(const FolderEntry& entry, void* context),
                void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        FolderEntry seen = {entry->d_name, KindOf(dir, entry), entry->d_name[0] == '.'};
        if (!visit(seen, context)) break;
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

bool StartThread(const char* name, void (*work)(void* context), void* context) {
    try {
        std::thread thread(work, context);
        pthread_setname_np(thread.native_handle(), name);
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void LowerThreadPriority() {
#ifdef __linux__
    // Linux keeps a nice value for each thread: 10 leaves the frames any CPU
    // they want and the loader the rest, where an idle class could starve it
    // on a busy machine.
    id_t self = id_t(syscall(SYS_gettid));
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, nice + 10);
#endif
}

namespace {
// The GNU strerror_r returns its text; the POSIX one fills the buffer.
[[maybe_unused]] const char* TextOf(const char* given, char*) {
    return given;
}
[[maybe_unused]] const char* TextOf(int failed, char* text) {
    return failed == 0 ? text : "unknown error";
}
} // namespace

const char* SystemErrorText(int error, char* text, size_t size) {
    if (size == 0) return "";
    text[0] = 0;
    return TextOf(strerror_r(error, text, size), text);
}

char** ProgramArguments(int*, char** argv) {
    return argv; // file names are bytes here, as the system hands them
}

void ConnectStandardStreams() {
    // Standard output and error are whatever the program was started with.
}

void PauseMicroseconds(uint32_t microseconds) {
    // A signal may cut the pause short: one quicker frame does no harm.
    timespec pause = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}
