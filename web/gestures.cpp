// Touch gestures as the program's input; see gestures.h.
#include "web/gestures.h"

#include <algorithm> // max
#include <cmath>     // hypot

namespace {

using Mode = TouchGesture::Mode;

int Finger(const TouchGesture& gesture, int id) {
    if (gesture.ids[0] == id) return 0;
    if (gesture.ids[1] == id) return 1;
    return -1;
}

double Distance(const TouchGesture& gesture) {
    return std::hypot(gesture.x[1] - gesture.x[0], gesture.y[1] - gesture.y[0]);
}

// Forgets the finger; false when it was not down here.
bool Lift(TouchGesture& gesture, int id) {
    for (int i = 0; i < gesture.fingers; i++)
        if (gesture.down[i] == id) {
            gesture.down[i] = gesture.down[--gesture.fingers];
            return true;
        }
    return false;
}

// Two fingers on one spot have no distance to grow from: the pinch starts
// once they are apart by more than a finger's slop.
void StartPinch(TouchGesture& gesture) {
    double distance = Distance(gesture);
    if (distance > TapSlop) gesture.pinchDistance = distance;
}

} // namespace

int TouchDown(TouchGesture& gesture, int id, double x, double y, GestureOutput* out) {
    int written = 0;
    if (gesture.fingers == MostFingers) return 0;
    gesture.down[gesture.fingers++] = id;
    if (gesture.fingers == 1) {
        gesture = TouchGesture{};
        gesture.fingers = 1;
        gesture.down[0] = id;
        gesture.mode = Mode::Pending;
        gesture.ids[0] = id;
        gesture.x[0] = gesture.startX = x;
        gesture.y[0] = gesture.startY = y;
        return 0;
    }
    if (gesture.fingers == 2 && gesture.ids[1] < 0 &&
        (gesture.mode == Mode::Pending || gesture.mode == Mode::Dragging)) {
        // A second finger turns a drag into a pinch: the drag lets go first.
        if (gesture.mode == Mode::Dragging)
            out[written++] = {GestureStep::Release, gesture.x[0], gesture.y[0]};
        gesture.ids[1] = id;
        gesture.x[1] = x;
        gesture.y[1] = y;
        gesture.mode = Mode::Pinching;
        StartPinch(gesture);
    }
    return written;
}

int TouchMove(TouchGesture& gesture, int id, double x, double y, GestureOutput* out) {
    int finger = Finger(gesture, id);
    if (finger < 0) return 0;
    gesture.x[finger] = x;
    gesture.y[finger] = y;
    int written = 0;
    switch (gesture.mode) {
    case Mode::Pending:
        if (std::hypot(x - gesture.startX, y - gesture.startY) <= TapSlop) return 0;
        // The drag starts where the finger came down, as a press and motion would.
        gesture.mode = Mode::Dragging;
        out[written++] = {GestureStep::Press, gesture.startX, gesture.startY};
        out[written++] = {GestureStep::Motion, x, y};
        return written;
    case Mode::Dragging:
        out[written++] = {GestureStep::Motion, x, y};
        return written;
    case Mode::Pinching: {
        if (gesture.pinchDistance == 0) {
            StartPinch(gesture);
            return 0;
        }
        // Fingers apart bring the world closer, together send it away; closer
        // than the slop they count as touching, so steps end there.
        double distance = std::max(Distance(gesture), TapSlop);
        while (written < MostGestureOutputs && distance >= gesture.pinchDistance * PinchStepRatio) {
            gesture.pinchDistance *= PinchStepRatio;
            out[written++] = {GestureStep::Closer, x, y};
        }
        while (written < MostGestureOutputs && distance * PinchStepRatio <= gesture.pinchDistance) {
            gesture.pinchDistance /= PinchStepRatio;
            out[written++] = {GestureStep::Farther, x, y};
        }
        return written;
    }
    default:
        return 0;
    }
}

int TouchUp(TouchGesture& gesture, int id, double x, double y, bool cancelled, GestureOutput* out) {
    int written = 0;
    if (!Lift(gesture, id)) return 0;
    int finger = Finger(gesture, id);
    if (finger >= 0) {
        gesture.x[finger] = x;
        gesture.y[finger] = y;
        if (gesture.mode == Mode::Dragging) {
            out[written++] = {GestureStep::Release, x, y};
            gesture.mode = Mode::Done;
        } else if (gesture.mode == Mode::Pending) {
            if (!cancelled) out[written++] = {GestureStep::Tap, x, y};
            gesture.mode = Mode::Done;
        } else if (gesture.mode == Mode::Pinching) {
            // The finger left on the glass does not start a drag.
            gesture.mode = Mode::Done;
        }
    }
    if (gesture.fingers == 0) gesture = TouchGesture{};
    return written;
}
