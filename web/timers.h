// The page's GLUT's waiting timers: a slot each, which the browser's timeout
// hands back by number; and the pace of frames under a frame-rate limit.
// Built natively too, for the unit tests.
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

// Whether a frame may be drawn at nowMs under a limit of framesPerSecond
// (0 or less: no limit). When it may, nextDueMs moves on to the next frame's
// time: one frame's interval later, so the frames keep the limit's pace
// whatever the display's refresh; from 0 (a new limit), one interval after now.
bool FrameDue(double framesPerSecond, double nowMs, double& nextDueMs);
