// The frame states both renderings draw: each is the program after Init at
// clock 0, with the keys given pressed through its own key callbacks at 1 s
// and frames drawn at fixed clocks.
#pragma once

struct FrameState {
    const char* name;
    const char* keys;    // ordinary keys, in order
    int specialKey;      // a GLUT special key, 0 for none
    bool trails;         // Space after one cleared frame, then several frames
    bool withPictures;   // false: started where no picture can be found
};

constexpr FrameState FrameStates[] = {
    {"defaults", "", 0, false, true},
    {"untextured", "t", 0, false, true},
    {"wireframe", "w", 0, false, true},
    {"points", "ww", 0, false, true},
    {"lighting", "s", 0, false, true},
    {"no_stars", "u", 0, false, true},
    {"help_page", "?", 0, false, true},
    {"letterbox", "lll", 0, false, true},
    {"trails", "", 0, true, true},
    {"frame_rate_and_size", "c]]]", 0, false, true},
    {"no_pictures", "", 0, false, false},
};
constexpr int FrameStateCount = sizeof FrameStates / sizeof FrameStates[0];

constexpr int RenderWidth = 640, RenderHeight = 480;
