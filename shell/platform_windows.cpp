// The platform on Windows: the performance counter, the module's file name
// for the executable's folder, the folder the setup program recorded,
// opening a picture that is a regular file, listing a folder, a worker
// thread, the command line as UTF-8, the console a window program was started
// from, the frame's pause, and the window's scale. Paths are UTF-8 in the
// rest of the program and wide here, so a folder such as C:\Users\Jürgen-Юрий
// works whatever the ANSI code page.
#undef NOUSER           // the window's DPI and its messages are the window manager's
#include <cerrno>       // errno, ENOENT, EACCES, EISDIR, ENODEV
#include <cstdio>       // snprintf
#include <cstring>      // strerror_s
#include <fcntl.h>      // _O_RDONLY, _O_BINARY
#include <io.h>         // _open_osfhandle, _close
#include <system_error> // system_error
#include <thread>       // thread
#include <windows.h> // QueryPerformanceCounter, GetModuleFileNameW, RegGetValueW, CreateFileW, FindFirstFileExW, AttachConsole, Sleep, wglGetCurrentDC

#include "shell/shell.h" // ScaleOfDpi

namespace {

// Windows' longest path, in UTF-16 units; the program has no heap.
// Per thread: the pictures are listed and read on a thread of their own.
constexpr DWORD WidePathCapacity = 32768;
thread_local wchar_t WidePath[WidePathCapacity];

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
thread_local char EntryName[256 * 3 + 1];

// The wide command line as UTF-8, for the rest of the program. Windows' longest
// command line is 32,767 units, each at most 3 bytes of UTF-8 (a pair, 4 for 2).
constexpr size_t ArgumentBytes = 32768 * 3;
constexpr int MostArguments = 16384;
char ArgumentText[ArgumentBytes];
char* Arguments[MostArguments + 1];

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// The window whose DPI is followed (GLUT's), its DPI, and its procedure before.
HWND ScaledWindow = nullptr;
UINT WindowDpi = BaseDpi;
WNDPROC ProcedureBefore = nullptr;

// GetDpiForWindow came with Windows 10 (1607): looked up, so that the program
// still starts on older systems, which have the system's DPI alone.
UINT DpiOf(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (forWindow)
        if (UINT dpi = forWindow(window)) return dpi;
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : BaseDpi;
}

// The window moved to a monitor of another scale, or the monitor's scale
// changed. A framed window (the windowed mode) takes the size Windows
// suggests, as the person sees it on the monitor before; a window without a
// frame (full screen, the screensaver's) keeps covering what it covers.
LRESULT CALLBACK FollowDpi(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DPICHANGED)
        return CallWindowProcA(ProcedureBefore, window, message, wParam, lParam);
    WindowDpi = LOWORD(wParam);
    if (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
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

bool ListFolder(const char* folder, bool (*visit)(const FolderEntry& entry, void* context),
                void* context) {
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
        // A junction or a folder's link can lead back up: never entered; a
        // file only in the cloud would be downloaded by a read: never listed.
        AttributedEntry entry = EntryOfAttributes(found.dwFileAttributes);
        if (!entry.listed) continue;
        bool hidden = entry.hidden || EntryName[0] == '.';
        if (!visit(FolderEntry{EntryName, entry.kind, hidden}, context)) break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

bool IdentifyFolder(const char* folder, FolderIdentity* identity) {
    if (!ToWidePath(folder)) {
        errno = ENOENT;
        return false;
    }
    // Backup semantics: the only way CreateFileW opens a folder.
    HANDLE handle = CreateFileW(WidePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (!IsValid(handle)) {
        errno = ErrnoOfLastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool told = GetFileInformationByHandle(handle, &information) &&
                (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (!told) {
        errno = ENOTDIR;
        return false;
    }
    *identity = {information.dwVolumeSerialNumber,
                 uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
    return true;
}

bool StartThread(const char* name, void (*work)(void* context), void* context) {
    // The C++ library's thread (MinGW's posix model), as on the other systems;
    // naming it (SetThreadDescription) would need Windows 10.
    (void)name;
    try {
        std::thread(work, context).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void LowerThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

const char* SystemErrorText(int error, char* text, size_t size) {
    if (size == 0) return "";
    if (strerror_s(text, size, error) != 0) snprintf(text, size, "error %d", error);
    return text;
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

// GLUT's window is the one whose context is current. Its procedure is
// wrapped once (freeglut's windows are ANSI ones, as the screensaver's
// wrapper keeps them) to hear of a change of DPI; a child window, the
// screensaver's preview, gets none and keeps the DPI it started with.
uint32_t QueryScreenScale() {
    if (!ScaledWindow) {
        HWND window = WindowFromDC(wglGetCurrentDC());
        if (!window) return ScaleOfDpi(DpiOf(nullptr));
        ScaledWindow = window;
        WindowDpi = DpiOf(window);
        ProcedureBefore = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FollowDpi)));
    }
    return ScaleOfDpi(WindowDpi);
}
