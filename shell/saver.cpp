// The screensaver's pure pieces, the same on every system: telling a .scr by
// its name, checking saved settings, the rectangle over every monitor and the
// pointer's jitter.
#include <cstring> // strlen

#include "shell/shell.h"

bool HasScreensaverExtension(const char* fileName) {
    size_t length = strlen(fileName);
    if (length < 4) return false;
    const char* extension = fileName + length - 4;
    return extension[0] == '.' && (extension[1] | 0x20) == 's' && (extension[2] | 0x20) == 'c' &&
           (extension[3] | 0x20) == 'r';
}

SaverSettings SaverSettingsFrom(const uint32_t* delayMicroseconds, const uint32_t* showFrameRate,
                                const uint32_t* smoothing, const uint32_t* pictureSeconds,
                                const PictureSecondsRange& range) {
    SaverSettings settings{DefaultSaverDelay, false};
    settings.pictureSeconds = range.fallback;
    if (pictureSeconds && *pictureSeconds >= range.least && *pictureSeconds <= range.most)
        settings.pictureSeconds = *pictureSeconds;
    if (delayMicroseconds && *delayMicroseconds <= MostFrameDelay)
        settings.delayMicroseconds = *delayMicroseconds;
    if (showFrameRate && *showFrameRate <= 1) settings.showFrameRate = *showFrameRate == 1;
    if (smoothing && *smoothing <= 1) settings.smoothing = *smoothing == 1;
    return settings;
}

ScreenRect ScreenUnion(const ScreenRect* monitors, size_t count) {
    if (count == 0) return ScreenRect{0, 0, 0, 0};
    ScreenRect all = monitors[0];
    for (size_t i = 1; i < count; ++i) {
        const ScreenRect& m = monitors[i];
        if (m.left < all.left) all.left = m.left;
        if (m.top < all.top) all.top = m.top;
        if (m.right > all.right) all.right = m.right;
        if (m.bottom > all.bottom) all.bottom = m.bottom;
    }
    return all;
}

bool MovedBeyondJitter(int32_t firstX, int32_t firstY, int32_t x, int32_t y) {
    int64_t dx = int64_t(x) - firstX, dy = int64_t(y) - firstY;
    return dx > PointerJitterPixels || dx < -PointerJitterPixels || dy > PointerJitterPixels ||
           dy < -PointerJitterPixels;
}
