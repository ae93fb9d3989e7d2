// Systems whose screensavers are not programs started with the system's own
// arguments (the X Window System has --root and --window-id; the browser has
// none): no program is one, and nothing here is ever asked for.
#include <cstdlib> // abort

#include "shell/platform.h"

bool IsScreensaverProgram() {
    return false;
}

SaverSettings LoadSaverSettings(const PictureSecondsRange&) {
    abort();
}

int ShowSaverSettings(uint64_t, const PictureSecondsRange&) {
    abort();
}

void PrepareSaverWindow(uint64_t) {
    abort();
}

void FollowSaverWindow() {}

void SaverWindowSize(uint32_t* width, uint32_t* height) {
    *width = *height = 0;
}
