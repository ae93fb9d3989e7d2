// The page's GLUT's waiting timers and the pace of its frames.
#include "web/timers.h"

namespace {

GlutTimer Timers[TimerSlots] = {};
// A frame this much before it is due counts as on time: the display's
// refresh comes a little early or late.
constexpr double FrameDueSlackMs = 2;

} // namespace

int PutTimer(GlutTimer timer) {
    for (int slot = 0; slot < TimerSlots; slot++)
        if (!Timers[slot].callback) {
            Timers[slot] = timer;
            return slot;
        }
    return -1;
}

GlutTimer TakeTimer(int slot) {
    if (slot < 0 || slot >= TimerSlots) return {nullptr, 0};
    GlutTimer timer = Timers[slot];
    Timers[slot].callback = nullptr;
    return timer;
}

bool FrameDue(double framesPerSecond, double nowMs, double& nextDueMs) {
    if (!(framesPerSecond > 0)) return true;
    if (nowMs + FrameDueSlackMs < nextDueMs) return false;
    double interval = 1000.0 / framesPerSecond;
    nextDueMs = nextDueMs + interval > nowMs ? nextDueMs + interval : nowMs + interval;
    return true;
}
