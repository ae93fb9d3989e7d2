// The screensaver as Windows runs one: the program told by its own file name
// (ondrel.scr), its settings per user in the registry and their dialog (with
// the system's folder picker), and
// GLUT's window made where the screensaver wants it. freeglut makes its window
// itself, so the window's creation is caught in the executable's import table:
// the window is made inside the preview's host, or over every monitor, from
// the start, and never shows anywhere else for an instant.
#undef NOUSER      // the build hides the window manager's API from the rest of the program
#include <cstdio>  // fputs
#include <cstdlib> // _exit
#include <cstring> // strcmp
#include <windows.h>
#include <shlobj.h> // SHBrowseForFolderW

#include "shell/saver_dialog.h"
#include "shell/shell.h"

namespace {

// ---- The program's name

constexpr DWORD ModuleNameCapacity = 32768;
wchar_t ModuleName[ModuleNameCapacity];
char ModuleNameUtf8[ModuleNameCapacity * 3];

// ---- The settings: HKEY_CURRENT_USER\Software\Ondrel\Screensaver

const wchar_t SettingsKey[] = L"Software\\Ondrel\\Screensaver";
const wchar_t DelayValue[] = L"Delay";                   // REG_DWORD, microseconds
const wchar_t ShowFrameRateValue[] = L"ShowFrameRate";   // REG_DWORD, 0 or 1
const wchar_t SmoothingValue[] = L"Smoothing";           // REG_DWORD, 0 or 1; missing: 1
const wchar_t PicturesFolderValue[] = L"PicturesFolder"; // REG_SZ
const wchar_t PictureSecondsValue[] = L"PictureSeconds"; // REG_DWORD, seconds

// The pictures' folder as saved (UTF-16) and as the program takes it (UTF-8).
constexpr DWORD FolderCapacity = 32768;
wchar_t SavedFolder[FolderCapacity];
char SavedFolderUtf8[FolderCapacity * 3];

// A REG_SZ value into SavedFolder; false for one missing, of another type or too long.
bool ReadFolder(HKEY key) {
    DWORD type = 0, size = sizeof SavedFolder - sizeof(wchar_t);
    if (RegQueryValueExW(key, PicturesFolderValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(SavedFolder), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        SavedFolder[0] = 0;
        return false;
    }
    SavedFolder[size / sizeof(wchar_t)] = 0; // the stored text need not end in a null
    return SavedFolder[0] != 0;
}

bool ReadDword(HKEY key, const wchar_t* name, uint32_t* value) {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

bool WriteDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

// `folder` empty: no folder, the value removed.
bool SaveSettings(const SaverSettings& settings, const wchar_t* folder) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool saved = WriteDword(key, DelayValue, settings.delayMicroseconds) &&
                 WriteDword(key, ShowFrameRateValue, settings.showFrameRate ? 1 : 0) &&
                 WriteDword(key, SmoothingValue, settings.smoothing ? 1 : 0) &&
                 WriteDword(key, PictureSecondsValue, settings.pictureSeconds);
    if (saved && folder[0] != 0) {
        saved = RegSetValueExW(key, PicturesFolderValue, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(folder),
                               DWORD((wcslen(folder) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    } else if (saved) {
        LONG removed = RegDeleteValueW(key, PicturesFolderValue);
        saved = removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(key);
    return saved;
}

// The system's folder picker; the folder chosen goes into the field.
void BrowseForFolder(HWND dialog) {
    wchar_t chosen[MAX_PATH];
    BROWSEINFOW browse{};
    browse.hwndOwner = dialog;
    browse.pszDisplayName = chosen;
    browse.lpszTitle = L"The pictures to show on the sheet:";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&browse);
    if (!folder) return;
    if (SHGetPathFromIDListW(folder, chosen)) SetDlgItemTextW(dialog, SAVER_PICTURES_FIELD, chosen);
    CoTaskMemFree(folder);
}

// A delay has at most 8 digits (MostFrameDelay); the time per picture is
// held to as many as its greatest value has.
constexpr WPARAM DelayDigits = 8;

WPARAM DigitsOf(uint32_t value) {
    WPARAM digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// The dialog's range for the time per picture, from ShowSaverSettings.
PictureSecondsRange PictureSeconds;

// Stays open on a field whose number is refused, its text selected for typing over.
void RefuseField(HWND dialog, int field) {
    MessageBeep(MB_ICONWARNING);
    HWND control = GetDlgItem(dialog, field);
    SetFocus(control);
    SendMessageW(control, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK SettingsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SaverSettings settings = LoadSaverSettings(PictureSeconds);
        SendDlgItemMessageW(dialog, SAVER_DELAY_FIELD, EM_LIMITTEXT, DelayDigits, 0);
        SetDlgItemInt(dialog, SAVER_DELAY_FIELD, settings.delayMicroseconds, FALSE);
        CheckDlgButton(dialog, SAVER_SHOW_FRAME_RATE,
                       settings.showFrameRate ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, SAVER_SMOOTHING, settings.smoothing ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessageW(dialog, SAVER_PICTURES_FIELD, EM_LIMITTEXT, FolderCapacity - 1, 0);
        SetDlgItemTextW(dialog, SAVER_PICTURES_FIELD, settings.picturesFolder ? SavedFolder : L"");
        SendDlgItemMessageW(dialog, SAVER_PICTURE_SECONDS_FIELD, EM_LIMITTEXT,
                            DigitsOf(PictureSeconds.most), 0);
        SetDlgItemInt(dialog, SAVER_PICTURE_SECONDS_FIELD, settings.pictureSeconds, FALSE);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: {
        BOOL read = FALSE;
        UINT delay = GetDlgItemInt(dialog, SAVER_DELAY_FIELD, &read, FALSE);
        if (!read || delay > MostFrameDelay) {
            RefuseField(dialog, SAVER_DELAY_FIELD);
            return TRUE;
        }
        UINT seconds = GetDlgItemInt(dialog, SAVER_PICTURE_SECONDS_FIELD, &read, FALSE);
        if (!read || seconds < PictureSeconds.least || seconds > PictureSeconds.most) {
            RefuseField(dialog, SAVER_PICTURE_SECONDS_FIELD);
            return TRUE;
        }
        SaverSettings settings{delay,
                               IsDlgButtonChecked(dialog, SAVER_SHOW_FRAME_RATE) == BST_CHECKED,
                               IsDlgButtonChecked(dialog, SAVER_SMOOTHING) == BST_CHECKED};
        settings.pictureSeconds = seconds;
        GetDlgItemTextW(dialog, SAVER_PICTURES_FIELD, SavedFolder, int(FolderCapacity));
        EndDialog(dialog, SaveSettings(settings, SavedFolder) ? IDOK : IDABORT);
        return TRUE;
    }
    case SAVER_PICTURES_BROWSE:
        BrowseForFolder(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// ---- GLUT's window, made where the screensaver wants it

enum class Placement { AsAsked, InsideHost, OverEveryMonitor };
Placement Wanted = Placement::AsAsked;
HWND Host = nullptr;
HWND Window = nullptr; // GLUT's window, once made
LONG WindowStyle = 0;  // kept whatever freeglut sets afterwards
LONG HostWidth = 0, HostHeight = 0;
WNDPROC GlutProcedure = nullptr;
bool PointerSeen = false;
POINT FirstPointer;

const char GlutWindowClass[] = "FREEGLUT"; // the class freeglut registers for its windows

using CreateWindowFunction = HWND(WINAPI*)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND,
                                           HMENU, HINSTANCE, LPVOID);
using SetStyleFunction = LONG(WINAPI*)(HWND, int, LONG);
// The system's own, taken before the import table points elsewhere.
CreateWindowFunction SystemCreateWindow = nullptr;
SetStyleFunction SystemSetWindowLong = nullptr;

// Points this executable's import of `function` from USER32 at `replacement`
// and returns what it pointed at (null when there is no such import).
void* ReplaceImport(const char* function, void* replacement) {
    auto base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.Size == 0) return nullptr;
    for (auto library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "USER32.dll") != 0)
            continue;
        auto names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base +
            (library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk));
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto named =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(named->Name), function) != 0) continue;
            DWORD protection;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection))
                return nullptr;
            void* previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}

// The monitors' rectangles, as many as fit.
struct MonitorList {
    ScreenRect rects[64];
    size_t count;
};
MonitorList Monitors;

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM) {
    if (Monitors.count < sizeof Monitors.rects / sizeof Monitors.rects[0])
        Monitors.rects[Monitors.count++] = ScreenRect{int32_t(rect->left), int32_t(rect->top),
                                                      int32_t(rect->right), int32_t(rect->bottom)};
    return TRUE;
}

// Every monitor's rectangle together: the virtual screen.
ScreenRect EveryMonitor() {
    Monitors.count = 0;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, 0);
    if (Monitors.count != 0) return ScreenUnion(Monitors.rects, Monitors.count);
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return ScreenRect{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The screensaver's window: any input ends the run before GLUT hears of it,
// so none of the program's own keys does anything.
LRESULT CALLBACK ScreensaverWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_CLOSE:
        Quit();
    case WM_ENDSESSION:
        if (wParam) Quit();
        break;
    case WM_MOUSEMOVE: {
        // In screen coordinates: the first message may come before the window
        // has its place, when it appears under the pointer.
        POINT now;
        if (!GetCursorPos(&now)) break;
        if (!PointerSeen) {
            PointerSeen = true;
            FirstPointer = now;
        } else if (MovedBeyondJitter(FirstPointer.x, FirstPointer.y, now.x, now.y)) {
            Quit();
        }
        break;
    }
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0; // already running
        break;
    }
    return CallWindowProcA(GlutProcedure, window, message, wParam, lParam);
}

bool IsGlutWindowClass(LPCSTR name) {
    // A class may be named by its atom, a number below 0x10000.
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) != 0 && strcmp(name, GlutWindowClass) == 0;
}

HWND WINAPI CreateSaverWindow(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                              int y, int width, int height, HWND parent, HMENU menu,
                              HINSTANCE instance, LPVOID parameter) {
    if (Wanted == Placement::AsAsked || Window != nullptr || !IsGlutWindowClass(className))
        return SystemCreateWindow(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, parameter);
    if (Wanted == Placement::InsideHost) {
        // Disabled: the host's input and focus stay the host's.
        WindowStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        RECT client{};
        GetClientRect(Host, &client);
        HostWidth = client.right;
        HostHeight = client.bottom;
        Window = SystemCreateWindow(0, className, title, DWORD(WindowStyle), 0, 0, HostWidth,
                                    HostHeight, Host, nullptr, instance, parameter);
        return Window;
    }
    // A tool window has no task bar button.
    WindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ScreenRect all = EveryMonitor();
    Window = SystemCreateWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, title,
                                DWORD(WindowStyle), all.left, all.top, all.right - all.left,
                                all.bottom - all.top, nullptr, nullptr, instance, parameter);
    if (Window)
        GlutProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScreensaverWindow)));
    return Window;
}

// freeglut sets a top-level window's style again once it is made.
LONG WINAPI KeepSaverWindowStyle(HWND window, int index, LONG value) {
    if (window == Window && window != nullptr && index == GWL_STYLE) value = WindowStyle;
    return SystemSetWindowLong(window, index, value);
}

void CatchWindowCreation(Placement placement) {
    Wanted = placement;
    SystemCreateWindow = reinterpret_cast<CreateWindowFunction>(
        ReplaceImport("CreateWindowExA", reinterpret_cast<void*>(CreateSaverWindow)));
    SystemSetWindowLong = reinterpret_cast<SetStyleFunction>(
        ReplaceImport("SetWindowLongA", reinterpret_cast<void*>(KeepSaverWindowStyle)));
    if (!SystemCreateWindow || !SystemSetWindowLong) {
        fputs("ondrel: cannot place the screensaver's window\n", stderr);
        _exit(1);
    }
}

} // namespace

bool IsScreensaverProgram() {
    DWORD length = GetModuleFileNameW(nullptr, ModuleName, ModuleNameCapacity);
    if (length == 0 || length >= ModuleNameCapacity) return false;
    // Only the last letters matter: one outside UTF-16 becomes a stand-in.
    if (WideCharToMultiByte(CP_UTF8, 0, ModuleName, -1, ModuleNameUtf8, int(sizeof ModuleNameUtf8),
                            nullptr, nullptr) <= 0)
        return false;
    return HasScreensaverExtension(ModuleNameUtf8);
}

SaverSettings LoadSaverSettings(const PictureSecondsRange& pictureSeconds) {
    uint32_t delay = 0, showFrameRate = 0, smoothing = 0, seconds = 0;
    bool hasDelay = false, hasShowFrameRate = false, hasSmoothing = false, hasSeconds = false,
         hasFolder = false;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        hasDelay = ReadDword(key, DelayValue, &delay);
        hasShowFrameRate = ReadDword(key, ShowFrameRateValue, &showFrameRate);
        hasSmoothing = ReadDword(key, SmoothingValue, &smoothing);
        hasSeconds = ReadDword(key, PictureSecondsValue, &seconds);
        hasFolder = ReadFolder(key);
        RegCloseKey(key);
    }
    SaverSettings settings = SaverSettingsFrom(
        hasDelay ? &delay : nullptr, hasShowFrameRate ? &showFrameRate : nullptr,
        hasSmoothing ? &smoothing : nullptr, hasSeconds ? &seconds : nullptr, pictureSeconds);
    // A name that is not valid UTF-16 names no folder the program could open.
    if (hasFolder &&
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, SavedFolder, -1, SavedFolderUtf8,
                            int(sizeof SavedFolderUtf8), nullptr, nullptr) > 0)
        settings.picturesFolder = SavedFolderUtf8;
    return settings;
}

int ShowSaverSettings(uint64_t owner, const PictureSecondsRange& pictureSeconds) {
    PictureSeconds = pictureSeconds;
    HWND parent = owner != 0 ? reinterpret_cast<HWND>(uintptr_t(owner)) : GetForegroundWindow();
    if (parent && !IsWindow(parent)) parent = nullptr; // a stale handle: a dialog of its own
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // for the folder picker
    INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(SAVER_SETTINGS_DIALOG), parent,
                        SettingsDialog, 0);
    return result == IDOK || result == IDCANCEL ? 0 : 1;
}

void PrepareSaverWindow(uint64_t preview) {
    if (preview == 0) {
        CatchWindowCreation(Placement::OverEveryMonitor);
        return;
    }
    Host = reinterpret_cast<HWND>(uintptr_t(preview));
    if (!IsWindow(Host)) _exit(1); // before GLUT has a window: nothing to clean up
    CatchWindowCreation(Placement::InsideHost);
}

void FollowSaverWindow() {
    // _exit: freeglut's clean-up would work on a window destroyed with its host.
    if (!IsWindow(Host) || !IsWindow(Window)) _exit(0);
    RECT client{};
    GetClientRect(Host, &client);
    if (client.right == HostWidth && client.bottom == HostHeight) return;
    HostWidth = client.right;
    HostHeight = client.bottom;
    // freeglut hears of its window's new size and reshapes.
    MoveWindow(Window, 0, 0, HostWidth, HostHeight, TRUE);
}

void SaverWindowSize(uint32_t* width, uint32_t* height) {
    *width = uint32_t(HostWidth);
    *height = uint32_t(HostHeight);
}
