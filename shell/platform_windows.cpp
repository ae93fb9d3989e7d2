// The platform on Windows: the performance counter, the module's file name
// for the executable's folder, the folder the setup program recorded,
// opening a picture that is a regular file, listing a folder, the command
// line as UTF-8, the console a window program was started from, and the
// frame's pause. Paths are UTF-8 in the rest of the program and wide here,
// so a folder such as C:\Users\Jürgen-Юрий works whatever the ANSI code page.
#include <cerrno>  // errno, ENOENT, EACCES, EISDIR, ENODEV
#include <fcntl.h> // _O_RDONLY, _O_BINARY
#include <io.h>    // _open_osfhandle, _close
#include <windows.h> // QueryPerformanceCounter, GetModuleFileNameW, RegGetValueW, CreateFileW, FindFirstFileExW, AttachConsole, Sleep

#include "shell/platform.h"

namespace {

// Windows' longest path, in UTF-16 units; the program has no heap.
constexpr DWORD WidePathCapacity = 32768;
wchar_t WidePath[WidePathCapacity];

// A UTF-8 path as UTF-16 in WidePath; false for text that is not UTF-8 or too long.
bool ToWidePath(const char* path) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, WidePath,
                               int(WidePathCapacity)) > 0;
}

bool IsValid(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The console's screen as `stream`, unbuffered.
void ConnectToConsole(FILE* stream) {
    if (freopen("CONOUT$", "w", stream)) setvbuf(stream, nullptr, _IONBF, 0);
}

// errno for the last failed call, as the C library would set it.
int ErrnoOfLastError() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    default:
        return EIO;
    }
}

// Where the setup program records the folder it installed into.
const wchar_t InstalledKey[] = L"Software\\Ondrel";

// A name of a folder's entry as UTF-8; the longest is 255 UTF-16 units.
char EntryName[256 * 3 + 1];

// The wide command line as UTF-8, for the rest of the program. Windows' longest
// command line is 32,767 units, each at most 3 bytes of UTF-8 (a pair, 4 for 2).
constexpr size_t ArgumentBytes = 32768 * 3;
constexpr int MostArguments = 16384;
char ArgumentText[ArgumentBytes];
char* Arguments[MostArguments + 1];

} // namespace

int64_t QueryCounter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t QueryCounterFrequency() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

bool ExecutableFolder(char* folder, size_t size) {
    // The ...A form would turn every letter outside the ANSI code page into '?'.
    DWORD length = GetModuleFileNameW(nullptr, WidePath, WidePathCapacity);
    if (length == 0 || length >= WidePathCapacity) return false; // a truncated path is no path
    while (length > 0 && WidePath[length - 1] != L'\\' && WidePath[length - 1] != L'/')
        --length;
    if (length == 0) return false;
    WidePath[length - 1] = 0;
    if (size == 0 || size > size_t(INT32_MAX)) return false;
    // An unpaired surrogate fails rather than naming another folder.
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, WidePath, -1, folder, int(size),
                               nullptr, nullptr) > 0;
}

bool InstalledFolder(char* folder, size_t size) {
    // A value too long for the buffer fails rather than being cut; the
    // 64-bit program reads the 64-bit view, where the setup program writes.
    DWORD bytes = sizeof WidePath;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, InstalledKey, L"InstallDir", RRF_RT_REG_SZ, nullptr,
                     WidePath, &bytes) != ERROR_SUCCESS)
        return false;
    size_t length = wcslen(WidePath);
    while (length > 0 && (WidePath[length - 1] == L'\\' || WidePath[length - 1] == L'/'))
        WidePath[--length] = 0;
    if (length == 0 || size == 0 || size > size_t(INT32_MAX)) return false;
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, WidePath, -1, folder, int(size),
                               nullptr, nullptr) > 0;
}

FILE* OpenRegularFile(const char* fileName) {
    if (!ToWidePath(fileName)) {
        errno = ENOENT;
        return nullptr;
    }
    // A folder is refused before it is opened; a device (NUL, CON, a serial
    // port) or a pipe has no such attribute and is told by its handle's type.
    DWORD attributes = GetFileAttributesW(WidePath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = attributes == INVALID_FILE_ATTRIBUTES ? ErrnoOfLastError() : EISDIR;
        return nullptr;
    }
    // Shared as fopen shares, so a picture open in an editor still reads; a link is followed.
    HANDLE handle = CreateFileW(WidePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsValid(handle)) {
        errno = ErrnoOfLastError();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        errno = ENODEV;
        return nullptr;
    }
    // From here the C library owns the handle: fclose closes it.
    int fd = _open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "rb");
    if (!file) _close(fd);
    return file;
}

bool ListFolder(const char* folder, bool (*visit)(const char* name, void* context), void* context) {
    // The wide API: a name outside the ANSI code page would come back as '?'.
    if (!ToWidePath(folder)) {
        errno = ENOENT;
        return false;
    }
    size_t length = wcslen(WidePath);
    if (length + 3 > WidePathCapacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    wcscpy(WidePath + length, length > 0 && WidePath[length - 1] == L'\\' ? L"*" : L"\\*");
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileExW(WidePath, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (!IsValid(search)) {
        DWORD error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoOfLastError();
        return error == ERROR_FILE_NOT_FOUND; // an empty drive's root has no entry at all
    }
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, found.cFileName, -1, EntryName,
                                int(sizeof EntryName), nullptr, nullptr) <= 0)
            continue; // an unpaired surrogate names no file the program could open
        if (!visit(EntryName, context)) break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

// The C runtime's own wide split of GetCommandLineW(), by the rules it split
// argv with; shell32's CommandLineToArgvW would add a DLL to the imports.
struct WideStartupInfo {
    int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand,
                              WideStartupInfo* information);

char** ProgramArguments(int* argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    WideStartupInfo information = {0};
    if (__wgetmainargs(&count, &wide, &environment, 0, &information) < 0 || !wide) return argv;
    size_t used = 0;
    int kept = 0;
    for (int i = 0; i < count && kept < MostArguments; ++i) {
        int room = int(ArgumentBytes - used);
        int bytes = room > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, ArgumentText + used,
                                                   room, nullptr, nullptr)
                             : 0;
        if (bytes <= 0) break; // cannot happen within Windows' limit; the rest is dropped
        Arguments[kept++] = ArgumentText + used;
        used += size_t(bytes);
    }
    Arguments[kept] = nullptr;
    *argc = kept;
    return Arguments;
}

void ConnectStandardStreams() {
    // A window program started from a console has neither stream of its own;
    // one whose stream goes to a pipe or a file keeps that.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE);
    bool outputOwn = IsValid(output) && GetFileType(output) != FILE_TYPE_UNKNOWN;
    bool errorOwn = IsValid(error) && GetFileType(error) != FILE_TYPE_UNKNOWN;
    if (outputOwn && errorOwn) return;
    // Refused as "denied" when the process has a console already (Wine gives
    // a window program its parent's); started from Explorer there is none.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    if (!outputOwn) ConnectToConsole(stdout);
    if (!errorOwn) ConnectToConsole(stderr);
}

void PauseMicroseconds(uint32_t microseconds) {
    Sleep(DWORD((uint64_t(microseconds) + 999) / 1000)); // whole milliseconds, rounded up
}
