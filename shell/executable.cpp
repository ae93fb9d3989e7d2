// The folder the running executable lives in, so the pictures installed
// beside it can be found from any working directory. Platform code, like the
// clock: a Windows branch and a Linux one (other systems answer false).
#include "shell/shell.h"

#ifdef _WIN32
#include <windows.h> // GetModuleFileNameA

bool ExecutableFolder(char* folder, size_t size) {
    DWORD length = GetModuleFileNameA(nullptr, folder, DWORD(size));
    if (length == 0 || length >= size) return false; // a truncated path is no path
    folder[length] = 0;
    for (DWORD i = length; i-- > 0;)
        if (folder[i] == '\\' || folder[i] == '/') {
            folder[i] = 0;
            return true;
        }
    return false;
}

#else
#include <unistd.h> // readlink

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

#endif
