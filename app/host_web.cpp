// The page as a desktop's wallpaper: the settings its host hands the page
// (web/wallpaper.js), set at once and silently, as the host has its own
// panel to show them. Built into the page alone, beside main.
#include <emscripten.h> // EMSCRIPTEN_KEEPALIVE

#include "app/app.h"
#include "controls/controls.h"
#include "scene/scene.h"

namespace {

// What ondrel_host_setting reads back, in the order of the setters below.
enum HostSetting {
    PictureTimeSetting,
    StarsSetting,
    FrameRateSetting,
    MainSpeedSetting,
    RotateSpeedSetting,
    ObjectSizeSetting
};

int Flag(int on) {
    return on ? 1 : 0;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void ondrel_host_picture_time(double seconds) {
    PictureTimeSeconds = HostPictureSeconds(seconds);
}

EMSCRIPTEN_KEEPALIVE void ondrel_host_stars(int on) {
    Settings.universe = Flag(on);
}

EMSCRIPTEN_KEEPALIVE void ondrel_host_frame_rate(int on) {
    Settings.fpsClock = Flag(on);
}

// The factors: that many presses of the faster key from 1.0, or of the slower below 0.
EMSCRIPTEN_KEEPALIVE void ondrel_host_main_speed(int presses) {
    Settings.mainSpeed = FactorAfterPresses(presses);
}

EMSCRIPTEN_KEEPALIVE void ondrel_host_rotate_speed(int presses) {
    Settings.rotateSpeed = FactorAfterPresses(presses);
}

EMSCRIPTEN_KEEPALIVE void ondrel_host_object_size(int presses) {
    Settings.objectSize = FactorAfterPresses(presses);
}

// The program's value of a setting, for the page's tests.
EMSCRIPTEN_KEEPALIVE double ondrel_host_setting(int which) {
    switch (which) {
    case PictureTimeSetting:
        return PictureTimeSeconds;
    case StarsSetting:
        return Settings.universe;
    case FrameRateSetting:
        return Settings.fpsClock;
    case MainSpeedSetting:
        return Settings.mainSpeed;
    case RotateSpeedSetting:
        return Settings.rotateSpeed;
    case ObjectSizeSetting:
        return Settings.objectSize;
    default:
        return -1;
    }
}

// The program's clock at the last frame, seconds, for the page's tests.
EMSCRIPTEN_KEEPALIVE double ondrel_now_seconds() {
    return NowSeconds;
}

} // extern "C"
