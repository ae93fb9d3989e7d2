// Drawing inside another program's window, on systems without such windows
// (Windows, the browser): asking for it is an error.
#include <cstdio>  // fputs
#include <cstdlib> // exit

#include "shell/platform.h"

void PrepareHostWindow(uint64_t) {
    fputs("ondrel: drawing inside another program's window needs the X Window System\n", stderr);
    exit(1);
}

void FollowHostWindow() {}

void HostWindowSize(uint32_t* width, uint32_t* height) {
    *width = *height = 0;
}
