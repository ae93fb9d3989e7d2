// The page's test entry (the URL's query holds "test"): the clock stands at
// what the caller sets, 0 until then, frames are drawn only when asked, and
// what reaches the program through the GLUT is recorded for the tests. The
// frame count and the display callback's time serve the benchmark too.
#include <emscripten.h> // EM_JS, EMSCRIPTEN_KEEPALIVE

#include "web/test_entry.h"
#include "web/web.h"

namespace {

EM_JS(int, QueryHasTest, (), { return new URLSearchParams(location.search).has('test') ? 1 : 0; });

EM_JS(void, PushEvent, (int what, int a, int b, int c, int d), {
    (Module.glutEvents = Module.glutEvents || []).push([ what, a, b, c, d ]);
});

double TestClockMs = 0;
unsigned int FramesDrawn = 0;
double DisplayMs = 0; // the main thread's time in the display callback

} // namespace

bool PageTestEntry() {
    static const bool test = QueryHasTest() != 0;
    return test;
}

double PageTestClockMs() {
    return TestClockMs;
}

void RecordForTests(RecordedEvent what, int a, int b, int c, int d) {
    if (PageTestEntry()) PushEvent(what, a, b, c, d);
}

void CountFrameDrawn(double displayMs) {
    FramesDrawn++;
    DisplayMs += displayMs;
}

// Set the clock (milliseconds); draw one frame now.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_test_clock(double milliseconds) {
    TestClockMs = milliseconds;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_test_frame() {
    if (PageTestEntry()) DrawFrameNow();
}

// Frames drawn and the main thread's milliseconds in the display callback.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned int ondrel_frames_drawn() {
    return FramesDrawn;
}

extern "C" EMSCRIPTEN_KEEPALIVE double ondrel_display_ms() {
    return DisplayMs;
}
