// A window for a screensaver's preview, as the Screen Saver Settings dialog
// gives one: the test starts it, reads its handle from the first line of its
// output, and drives it from standard input, one command a line:
//   size W H   gives the client area W x H
//   children   prints "child PID X Y W H VISIBLE" for each child window and "end"
//   destroy    destroys the window (its children with it), prints "destroyed"
//   saver      prints "saver EXSTYLE STYLE LEFT TOP RIGHT BOTTOM" for GLUT's window, or "none"
//   close      sends GLUT's window WM_CLOSE, prints "closed"
// It ends when its input does.
#include <cstdio>
#include <cstring>
#include <windows.h>

namespace {

HWND Host;
constexpr UINT Resize = WM_APP, Destroy = WM_APP + 1;

LRESULT CALLBACK HostWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case Resize: {
        RECT rect{0, 0, LONG(wParam), LONG(lParam)};
        AdjustWindowRectEx(&rect, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
        SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case Destroy:
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Say(const char* line) {
    fputs(line, stdout);
    fflush(stdout);
}

DWORD WINAPI ReadCommands(void*) {
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int width = 0, height = 0;
        char out[256];
        if (sscanf(line, "size %d %d", &width, &height) == 2) {
            SendMessageW(Host, Resize, WPARAM(width), LPARAM(height));
            Say("sized\n");
        } else if (strncmp(line, "children", 8) == 0) {
            for (HWND child = GetWindow(Host, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                DWORD process = 0;
                GetWindowThreadProcessId(child, &process);
                RECT rect;
                GetWindowRect(child, &rect);
                MapWindowPoints(nullptr, Host, reinterpret_cast<POINT*>(&rect), 2);
                snprintf(out, sizeof out, "child %lu %ld %ld %ld %ld %d\n", process, rect.left,
                         rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         IsWindowVisible(child) ? 1 : 0);
                Say(out);
            }
            Say("end\n");
        } else if (strncmp(line, "saver", 5) == 0) {
            HWND saver = FindWindowW(L"FREEGLUT", nullptr);
            RECT rect{};
            if (saver && GetWindowRect(saver, &rect)) {
                snprintf(out, sizeof out, "saver %lx %lx %ld %ld %ld %ld\n",
                         GetWindowLongW(saver, GWL_EXSTYLE), GetWindowLongW(saver, GWL_STYLE),
                         rect.left, rect.top, rect.right, rect.bottom);
                Say(out);
            } else {
                Say("none\n");
            }
        } else if (strncmp(line, "close", 5) == 0) {
            PostMessageW(FindWindowW(L"FREEGLUT", nullptr), WM_CLOSE, 0, 0);
            Say("closed\n");
        } else if (strncmp(line, "destroy", 7) == 0) {
            SendMessageW(Host, Destroy, 0, 0);
            Say("destroyed\n");
        }
    }
    ExitProcess(0);
}

} // namespace

int main(int argc, char** argv) {
    int width = argc > 2 ? atoi(argv[1]) : 320, height = argc > 2 ? atoi(argv[2]) : 240;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"PreviewHost";
    RegisterClassW(&windowClass);
    DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    Host =
        CreateWindowExW(0, L"PreviewHost", L"Preview host", style, 100, 100, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    char first[64];
    snprintf(first, sizeof first, "%llu\n", static_cast<unsigned long long>(uintptr_t(Host)));
    Say(first);
    CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
