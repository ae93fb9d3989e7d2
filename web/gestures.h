// Touch on the page's canvas as the program's own input (pure, so the unit
// tests check it natively): one finger dragging is the left-button drag, two
// fingers pinching are the keys that bring the world closer or farther, and
// a finger that lifts where it came down is a tap, which is the page's.
#pragma once

// What a touch event comes to for the program. Positions in CSS pixels, as
// the event gave them.
enum class GestureStep { Press, Motion, Release, Closer, Farther, Tap };
struct GestureOutput {
    GestureStep step;
    double x, y;
};
constexpr int MostGestureOutputs = 16; // the most one event can give

// A finger moves this many CSS pixels from where it came down before it
// drags: less is a tap, as a finger is never quite still. Two fingers are
// this far apart before they pinch.
constexpr double TapSlop = 10.0;
// Two fingers' distance grows (or shrinks) by this factor for each key.
constexpr double PinchStepRatio = 1.15;

constexpr int MostFingers = 10;

struct TouchGesture {
    enum class Mode { Idle, Pending, Dragging, Pinching, Done };
    Mode mode = Mode::Idle;
    int fingers = 0;               // down now
    int down[MostFingers] = {};    // their ids; a touch that began elsewhere is not one
    int ids[2] = {-1, -1};         // the two fingers followed
    double x[2] = {}, y[2] = {};   // where they are
    double startX = 0, startY = 0; // where the first came down
    double pinchDistance = 0;      // the distance at the last key; 0 before the pinch starts
};

// Each returns how many outputs it wrote (at most MostGestureOutputs).
int TouchDown(TouchGesture& gesture, int id, double x, double y, GestureOutput* out);
int TouchMove(TouchGesture& gesture, int id, double x, double y, GestureOutput* out);
// A cancelled touch (the browser took it) ends a drag but is no tap.
int TouchUp(TouchGesture& gesture, int id, double x, double y, bool cancelled, GestureOutput* out);
