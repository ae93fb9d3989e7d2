// The platform on Windows: the performance counter, the module's file name
// for the executable's folder, opening a picture that is a regular file, the
// console a window program was started from, and the frame's pause. Paths are
// UTF-8 in the rest of the program and wide here, so a folder such as
// C:\Users\Jürgen-Юрий works whatever the ANSI code page.
#include <fcntl.h>   // _O_RDONLY, _O_BINARY
#include <io.h>      // _open_osfhandle, _close
#include <windows.h> // QueryPerformanceCounter, GetModuleFileNameW, CreateFileW, AttachConsole, Sleep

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

FILE* OpenRegularFile(const char* fileName) {
    if (!ToWidePath(fileName)) return nullptr;
    // A folder is refused before it is opened; a device (NUL, CON, a serial
    // port) or a pipe has no such attribute and is told by its handle's type.
    DWORD attributes = GetFileAttributesW(WidePath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    // Shared as fopen shares, so a picture open in an editor still reads; a link is followed.
    HANDLE handle = CreateFileW(WidePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsValid(handle)) return nullptr;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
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
