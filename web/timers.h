// The page's GLUT's waiting timers: a slot each, which the browser's timeout
// hands back by number. Built natively too, for the unit tests.
#pragma once

struct GlutTimer {
    void (*callback)(int);
    int value;
};

constexpr int TimerSlots = 32;

// The slot the timer waits in, or -1 when every slot is taken.
int PutTimer(GlutTimer timer);

// The timer waiting in `slot`, the slot freed; no callback when the slot is
// empty or no slot at all (a number from JavaScript is not to be trusted).
GlutTimer TakeTimer(int slot);
