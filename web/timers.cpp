// The page's GLUT's waiting timers.
#include "web/timers.h"

namespace {

GlutTimer Timers[TimerSlots] = {};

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
