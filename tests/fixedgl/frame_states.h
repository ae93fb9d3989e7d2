// The frame states both renderings draw: each is the program after Init at
// clock 0, with the keys given pressed through its own key callbacks at 1 s
// and frames drawn at fixed clocks. Each is drawn twice, as it is and with
// the stars off from the start ("no stars").
#pragma once

struct FrameState {
    const char* name;
    const char* keys;   // ordinary keys, in order
    int specialKey;     // a GLUT special key, 0 for none
    bool trails;        // Space after one cleared frame, then several frames
    bool withPictures;  // false: started where no picture can be found
    bool sheetAsPoints; // the polygon mode draws the sheet's corners as points
};

constexpr FrameState FrameStates[] = {
    {"defaults", "", 0, false, true, false},
    {"untextured", "t", 0, false, true, false},
    {"wireframe", "w", 0, false, true, false},
    {"points", "ww", 0, false, true, true},
    {"lighting", "s", 0, false, true, false},
    {"help_page", "?", 0, false, true, false},
    {"letterbox", "lll", 0, false, true, false},
    {"trails", "", 0, true, true, false},
    {"frame_rate_and_size", "c]]]", 0, false, true, false},
    {"no_pictures", "", 0, false, false, false},
};
constexpr int FrameStateCount = sizeof FrameStates / sizeof FrameStates[0];

constexpr int RenderWidth = 640, RenderHeight = 480;
