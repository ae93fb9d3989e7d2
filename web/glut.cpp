// The page's GLUT: the subset the program calls (include/GL/glut.h and
// freeglut.h), over the browser's events and a WebGL 1 canvas that the GL
// layer draws on. Keys and the mouse reach the program as freeglut on X
// gives them; mouse, pen and touch come as Pointer Events, touch turned into
// the drag and the keys by gestures.cpp. The program's window is counted in
// its own pixels, a whole number of device pixels each (conversions.h), so
// its text is as large on a phone as on a monitor. A lost WebGL context is
// waited out and restored. The test entry (test_entry.cpp) draws frames only when asked.
// A wallpaper host may pause the frames (none is asked of the browser, the
// clock stands still) and limit their rate.
#include <cstdio>       // fprintf
#include <cstdlib>      // atexit, exit
#include <emscripten.h> // EM_JS, EMSCRIPTEN_KEEPALIVE, emscripten_get_now
#include <emscripten/html5.h>
#include <GL/freeglut.h> // this folder's include/GL

#include "web/conversions.h"
#include "web/gestures.h"
#include "web/test_entry.h"
#include "web/timers.h"
#include "web/web.h"

// ---- The page's side, in JavaScript -----------------------------------------

// The formatter reads JavaScript as C++ (=== becomes == =).
// clang-format off
namespace {

// The canvas fills the page, or is a window of the given CSS size in its middle.
EM_JS(void, LayOutCanvas, (int windowed, double width, double height), {
    var canvas = document.getElementById('canvas');
    canvas.classList.toggle('windowed', windowed != 0);
    canvas.style.width = windowed ? width + "px" : "";
    canvas.style.height = windowed ? height + "px" : "";
});

EM_JS(void, CanvasRect, (double* rect), {
    var box = document.getElementById('canvas').getBoundingClientRect();
    HEAPF64[(rect >> 3) + 0] = box.left;
    HEAPF64[(rect >> 3) + 1] = box.top;
    HEAPF64[(rect >> 3) + 2] = box.width;
    HEAPF64[(rect >> 3) + 3] = box.height;
});

EM_JS(void, SetCanvasCursor, (int none),
      { document.getElementById('canvas').style.cursor = none ? 'none' : ""; });

// A browser goes full screen only during a gesture; a refusal is no error here.
EM_JS(void, EnterBrowserFullScreen, (), {
    var page = document.documentElement;
    if (document.fullscreenElement || document.webkitFullscreenElement) return;
    var request = page.requestFullscreen || page.webkitRequestFullscreen;
    if (!request) return;
    var answer = request.call(page);
    if (answer && answer.catch) answer.catch(function(){});
});

// ?smoothing=0 on the page's address, or a wallpaper host's setting: a
// context without antialiasing, as --no-smoothing asks of a desktop window.
EM_JS(int, PageAsksNoSmoothing, (), {
    var query = new URLSearchParams(location.search);
    return query.get('smoothing') == '0' || Module.noSmoothing === true ? 1 : 0;
});

EM_JS(void, LeaveBrowserFullScreen, (), {
    if (!(document.fullscreenElement || document.webkitFullscreenElement)) return;
    var leave = document.exitFullscreen || document.webkitExitFullscreen;
    var answer = leave.call(document);
    if (answer && answer.catch) answer.catch(function(){});
});

// Each animation frame runs one turn of the loop until the program exits;
// exit() unwinds as an ExitStatus, which ends the frames quietly. The
// request is kept, so that a wallpaper host's pause takes it back.
EM_JS(void, StartAnimationFrames, (), {
    function turn() {
        Module.frameRequest = 0;
        var more;
        try {
            more = _ondrel_web_frame();
        } catch (e) {
            if (e instanceof ExitStatus || e == 'unwind') return;
            throw e;
        }
        if (more) Module.frameRequest = requestAnimationFrame(turn);
    }
    if (!Module.frameRequest) Module.frameRequest = requestAnimationFrame(turn);
});

EM_JS(void, StopAnimationFrames, (), {
    if (Module.frameRequest) cancelAnimationFrame(Module.frameRequest);
    Module.frameRequest = 0;
});

// The page's clock: performance.now() less the time the page was hidden or
// its wallpaper host had it paused. paused: 1 or 0 sets the host's pause,
// -1 only reads.
EM_JS(double, SeenClock, (int paused), {
    var clock = Module.seenClock;
    if (!clock) {
        clock = Module.seenClock = {
            stoppedMs : 0,
            since : document.hidden ? performance.now() : -1,
            hidden : document.hidden,
            paused : false
        };
        clock.update = function() {
            var now = performance.now();
            var stopped = clock.hidden || clock.paused;
            if (stopped && clock.since < 0) clock.since = now;
            if (!stopped && clock.since >= 0) {
                clock.stoppedMs += now - clock.since;
                clock.since = -1;
            }
        };
        document.addEventListener(
            'visibilitychange', function() {
                clock.hidden = document.hidden;
                clock.update();
            });
    }
    if (paused >= 0) {
        clock.paused = paused != 0;
        clock.update();
    }
    var now = performance.now();
    return now - clock.stoppedMs - (clock.since >= 0 ? now - clock.since : 0);
});

// Mouse, pen and touch, one path: presses on the canvas, the rest anywhere
// (a touch stays with the element it began on). What the program takes, the
// browser does nothing more with.
EM_JS(void, ListenToPointers, (), {
    var canvas = document.getElementById('canvas');
    function send(phase, event) {
        var handled = 0;
        try {
            handled =
                _ondrel_web_pointer(phase, event.pointerId, event.pointerType == 'touch' ? 1 : 0,
                                    event.button, event.buttons, event.clientX, event.clientY);
        } catch (e) {
            if (e instanceof ExitStatus || e == 'unwind') return;
            throw e;
        }
        if (handled) event.preventDefault();
    }
    var listeners = [[canvas, 'pointerdown', function(event) { send(0, event); }],
                     [window, 'pointermove', function(event) { send(1, event); }],
                     [window, 'pointerup', function(event) { send(2, event); }],
                     [window, 'pointercancel', function(event) { send(3, event); }]];
    listeners.forEach(function(l) { l[0].addEventListener(l[1], l[2]); });
    Module.stopPointers = function() {
        listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
    };
});

EM_JS(void, StopListeningToPointers, (), {
    if (Module.stopPointers) Module.stopPointers();
});

// A tap on the canvas is the page's (it shows the controls).
EM_JS(void, NotifyTap, (), {
    if (Module.onTap) Module.onTap();
});

// The browser may take the WebGL context away (a GPU reset, too many pages,
// a phone's memory): the page asks for it back, and the GLUT makes again
// what the layer kept once it returns. The page's own text says why, should
// it not come back.
EM_JS(void, ListenToContextLoss, (), {
    var canvas = document.getElementById('canvas');
    canvas.addEventListener(
        'webglcontextlost', function(event) {
            event.preventDefault();
            _ondrel_web_context(0);
        });
    canvas.addEventListener(
        'webglcontextrestored', function() {
            var restored = 0;
            try {
                restored = _ondrel_web_context(1);
            } catch (e) {
                if (e instanceof ExitStatus || e == 'unwind') return;
                throw e;
            }
            if (!restored && Module.onContextFailed) Module.onContextFailed();
        });
});

// Plain timeouts: they hold nothing alive, so exit() ends the page at once.
EM_JS(void, StartTimeout, (unsigned int milliseconds, int slot), {
    setTimeout(
        function() {
            try {
                _ondrel_web_timer(slot);
            } catch (e) {
                if (e instanceof ExitStatus || e == 'unwind') return;
                throw e;
            }
        },
        milliseconds);
});

} // namespace
// clang-format on

// ---- GLUT -------------------------------------------------------------------

namespace {

constexpr const char* Canvas = "#canvas";
constexpr int WheelUpButton = 3, WheelDownButton = 4;
constexpr int CloserKey = '{', FartherKey = '}'; // the keys a pinch stands for
constexpr unsigned char FullScreenKey = 'f';
// PointerEvent.buttons' bit for each of PointerEvent.button's left, middle, right.
constexpr int DomButtonsBit[] = {1, 4, 2};
enum PointerPhase { PointerDown, PointerMove, PointerUp, PointerCancel };

struct Callbacks {
    void (*reshape)(int, int);
    void (*display)();
    void (*idle)();
    void (*keyboard)(unsigned char, int, int);
    void (*special)(int, int, int);
    void (*mouse)(int, int, int, int);
    void (*motion)(int, int);
};
Callbacks Glut = {};

unsigned int DisplayMode = GLUT_RGBA;
int InitialWidth = 300, InitialHeight = 300; // GLUT's default window
double StartMs = 0;

// The window: the canvas fills the page (full screen as the program sees it,
// the browser's own full screen included), or is a window of a set size.
bool Windowed = false;
int WindowedWidth = 0, WindowedHeight = 0;
int Scale = 1;                               // device pixels per program pixel
int Width = 0, Height = 0;                   // the window, in program pixels
int ReportedWidth = -1, ReportedHeight = -1; // as the reshape callback last had it
bool SizeStale = true;

bool RedisplayPosted = false;
bool Stopped = false; // the program has exited
// A wallpaper host's pause (no frames at all) and its frame-rate limit (0: none).
bool HostPaused = false;
double FrameLimit = 0;
double NextFrameDueMs = 0;
int InputDepth = 0;  // inside a key or mouse handler: a gesture, for full screen
int ButtonsDown = 0; // bit per GLUT button
int PointerX = 0, PointerY = 0;
TouchGesture Touch;
bool ContextLost = false;

// The canvas holds device pixels, the program counts its own.
void MeasureCanvas() {
    double ratio = emscripten_get_device_pixel_ratio();
    Scale = PixelScaleOf(ratio);
    int backingWidth = 0, backingHeight = 0;
    if (Windowed) {
        Width = WindowedWidth;
        Height = WindowedHeight;
        backingWidth = Width * Scale;
        backingHeight = Height * Scale;
        LayOutCanvas(1, backingWidth / ratio, backingHeight / ratio);
    } else {
        LayOutCanvas(0, 0, 0);
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight);
        backingWidth = AtLeastOne(cssWidth * ratio);
        backingHeight = AtLeastOne(cssHeight * ratio);
        Width = ProgramPixels(backingWidth, Scale);
        Height = ProgramPixels(backingHeight, Scale);
    }
    int oldWidth = 0, oldHeight = 0;
    emscripten_get_canvas_element_size(Canvas, &oldWidth, &oldHeight);
    if (oldWidth != backingWidth || oldHeight != backingHeight)
        emscripten_set_canvas_element_size(Canvas, backingWidth, backingHeight);
    FixedGlSetPixelScale(Scale);
    SizeStale = false;
}

// Before any frame: the size the page gave the canvas reaches the program.
void DeliverReshape() {
    if (SizeStale) MeasureCanvas();
    if (Width == ReportedWidth && Height == ReportedHeight) return;
    ReportedWidth = Width;
    ReportedHeight = Height;
    RecordForTests(ReshapeEvent, Width, Height);
    if (Glut.reshape) Glut.reshape(Width, Height);
    RedisplayPosted = true;
}

void Display() {
    if (!Glut.display || ContextLost) return;
    double start = emscripten_get_now();
    Glut.display();
    CountFrameDrawn(emscripten_get_now() - start);
}

// A position in CSS pixels from the page's corner, in the program's pixels.
void PointerAt(double clientX, double clientY) {
    double rect[4];
    CanvasRect(rect);
    PointerX = BackingPixel(clientX - rect[0], rect[2], Width);
    PointerY = BackingPixel(clientY - rect[1], rect[3], Height);
}

// A key, from the keyboard, a button of the page's or a pinch: during it the
// browser counts a gesture, so full screen may be asked for.
void DeliverKey(const GlutKey& key) {
    InputDepth++;
    if (key.kind == KeyKind::Ascii) {
        RecordForTests(KeyboardEvent, key.code, PointerX, PointerY);
        if (Glut.keyboard) Glut.keyboard(static_cast<unsigned char>(key.code), PointerX, PointerY);
    } else {
        RecordForTests(SpecialEvent, key.code, PointerX, PointerY);
        if (Glut.special) Glut.special(key.code, PointerX, PointerY);
    }
    InputDepth--;
}

EM_BOOL OnDomKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (Stopped) return EM_FALSE;
    GlutKey key = GlutKeyOf(event->key, int(event->location), event->ctrlKey);
    if (key.kind == KeyKind::None) return EM_FALSE;
    DeliverKey(key);
    return KeepsBrowserAction(key, event->ctrlKey, event->altKey, event->metaKey) ? EM_FALSE
                                                                                  : EM_TRUE;
}

void DeliverButton(int button, int state) {
    InputDepth++;
    RecordForTests(MouseEvent, button, state, PointerX, PointerY);
    if (Glut.mouse) Glut.mouse(button, state, PointerX, PointerY);
    InputDepth--;
}

void DeliverMotion() {
    RecordForTests(MotionEvent, PointerX, PointerY);
    if (Glut.motion) Glut.motion(PointerX, PointerY);
}

// A mouse or a pen. Presses count on the canvas; releases and moves
// anywhere, while a button is held, as X's implicit grab gives them to the
// window that had the press. A second button pressed or let go while one is
// held comes as a move with that button named.
int OnMousePointer(int phase, int button, int buttons, double clientX, double clientY) {
    PointerAt(clientX, clientY); // where the pointer is now: motion and keys report it
    bool known = button >= GLUT_LEFT_BUTTON && button <= GLUT_RIGHT_BUTTON;
    int bit = known ? 1 << button : 0;
    switch (phase) {
    case PointerDown:
        if (!known) return 0;
        ButtonsDown |= bit;
        DeliverButton(button, GLUT_DOWN);
        return 1;
    case PointerMove:
        if (ButtonsDown == 0) return 0;
        if (known && (buttons & DomButtonsBit[button]) && !(ButtonsDown & bit)) {
            ButtonsDown |= bit;
            DeliverButton(button, GLUT_DOWN);
        } else if (known && !(buttons & DomButtonsBit[button]) && (ButtonsDown & bit)) {
            ButtonsDown &= ~bit;
            DeliverButton(button, GLUT_UP);
        } else {
            DeliverMotion();
        }
        return 1;
    case PointerUp:
        if (!(ButtonsDown & bit)) return 0;
        ButtonsDown &= ~bit;
        DeliverButton(button, GLUT_UP);
        return 1;
    default: // cancelled: whatever is held lets go
        for (int b = GLUT_LEFT_BUTTON; b <= GLUT_RIGHT_BUTTON; b++)
            if (ButtonsDown & (1 << b)) {
                ButtonsDown &= ~(1 << b);
                DeliverButton(b, GLUT_UP);
            }
        return 1;
    }
}

// A finger: what the gesture makes of it, as the left button and the keys.
int OnTouchPointer(int phase, int id, double clientX, double clientY) {
    GestureOutput out[MostGestureOutputs];
    int count = phase == PointerDown ? TouchDown(Touch, id, clientX, clientY, out)
                : phase == PointerMove
                    ? TouchMove(Touch, id, clientX, clientY, out)
                    : TouchUp(Touch, id, clientX, clientY, phase == PointerCancel, out);
    const int left = 1 << GLUT_LEFT_BUTTON;
    for (int i = 0; i < count && !Stopped; i++) {
        const GestureOutput& o = out[i];
        switch (o.step) {
        case GestureStep::Press:
            PointerAt(o.x, o.y);
            ButtonsDown |= left;
            DeliverButton(GLUT_LEFT_BUTTON, GLUT_DOWN);
            break;
        case GestureStep::Motion:
            PointerAt(o.x, o.y);
            if (ButtonsDown & left) DeliverMotion();
            break;
        case GestureStep::Release:
            PointerAt(o.x, o.y);
            if (ButtonsDown & left) {
                ButtonsDown &= ~left;
                DeliverButton(GLUT_LEFT_BUTTON, GLUT_UP);
            }
            break;
        case GestureStep::Closer:
            DeliverKey({KeyKind::Ascii, CloserKey});
            break;
        case GestureStep::Farther:
            DeliverKey({KeyKind::Ascii, FartherKey});
            break;
        case GestureStep::Tap:
            NotifyTap();
            break;
        }
    }
    return 1;
}

EM_BOOL OnDomWheel(int, const EmscriptenWheelEvent* event, void*) {
    if (Stopped || event->deltaY == 0) return EM_FALSE;
    PointerAt(event->mouse.clientX, event->mouse.clientY);
    int button = event->deltaY < 0 ? WheelUpButton : WheelDownButton;
    DeliverButton(button, GLUT_DOWN);
    DeliverButton(button, GLUT_UP);
    return EM_TRUE;
}

EM_BOOL OnDomResize(int, const EmscriptenUiEvent*, void*) {
    SizeStale = true;
    return EM_FALSE;
}

EM_BOOL OnDomFullScreenChange(int, const EmscriptenFullscreenChangeEvent*, void*) {
    SizeStale = true;
    return EM_FALSE;
}

// At exit: nothing more reaches the program, and the frames end.
void StopGlut() {
    Stopped = true;
    emscripten_html5_remove_all_event_listeners();
    StopListeningToPointers();
}

} // namespace

// One turn of the loop, each animation frame: the size, then the frame the
// idle callback asked for. The test entry draws only when asked.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_frame() {
    if (Stopped || HostPaused) return 0;
    DeliverReshape();
    if (PageTestEntry()) return 1;
    if (RedisplayPosted && FrameDue(FrameLimit, emscripten_get_now(), NextFrameDueMs)) {
        RedisplayPosted = false;
        Display();
    }
    if (Glut.idle) Glut.idle();
    return Stopped ? 0 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_pointer(int phase, int id, int touch, int button,
                                                       int buttons, double clientX,
                                                       double clientY) {
    if (Stopped) return 0;
    if (touch) return OnTouchPointer(phase, id, clientX, clientY);
    return OnMousePointer(phase, button, buttons, clientX, clientY);
}

// A button of the page's: the key it stands for (a GLUT special key when
// `special`), as if pressed.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_key(int special, int code) {
    if (Stopped) return;
    DeliverKey({special ? KeyKind::Special : KeyKind::Ascii, code});
}

// The page's full-screen button: from a window, the program's own F; filling
// the page, the browser's full screen, in or out.
EM_JS(int, InBrowserFullScreen, (),
      { return (document.fullscreenElement || document.webkitFullscreenElement) ? 1 : 0; });

extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_full_screen() {
    if (Stopped) return;
    if (Windowed) return DeliverKey({KeyKind::Ascii, FullScreenKey});
    InputDepth++;
    if (InBrowserFullScreen())
        LeaveBrowserFullScreen();
    else
        EnterBrowserFullScreen();
    InputDepth--;
}

// The context lost (0) or back (1): no frames while it is gone; once back,
// the layer makes its objects again and the program draws on where it was.
// Returns 0 when the restoring failed.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_context(int restored) {
    if (!restored) {
        ContextLost = true;
        return 1;
    }
    ContextLost = false;
    RedisplayPosted = true;
    return FixedGlRestoreContext() == GL_TRUE ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_timer(int slot) {
    GlutTimer timer = TakeTimer(slot);
    if (!Stopped && timer.callback) timer.callback(timer.value);
}

// A wallpaper host's pause: no frame is asked of the browser and the clock
// stands still, as for a hidden page; going on asks for one at once.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_pause(int paused) {
    if (Stopped || HostPaused == (paused != 0)) return;
    HostPaused = paused != 0;
    SeenClock(HostPaused ? 1 : 0);
    if (HostPaused) {
        StopAnimationFrames();
    } else {
        NextFrameDueMs = 0;
        StartAnimationFrames();
    }
}

// A wallpaper host's frame-rate limit, frames a second; 0 or less: none.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_frame_limit(double framesPerSecond) {
    FrameLimit = framesPerSecond > 0 ? framesPerSecond : 0;
    NextFrameDueMs = 0;
}

double PageSeenMs() {
    return SeenClock(-1);
}

// The test entry's frame, at once.
void DrawFrameNow() {
    if (Stopped) return;
    DeliverReshape();
    Display();
}

void glutInit(int*, char**) {
    StartMs = emscripten_get_now();
    atexit(StopGlut);
}

void glutInitDisplayMode(unsigned int mode) {
    DisplayMode = mode;
}

void glutInitWindowSize(int width, int height) {
    InitialWidth = width;
    InitialHeight = height;
}

// The page places the canvas.
void glutInitWindowPosition(int, int) {}

int glutCreateWindow(const char* title) {
    emscripten_set_window_title(title);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = (DisplayMode & GLUT_ALPHA) != 0;
    attributes.depth = (DisplayMode & GLUT_DEPTH) != 0;
    attributes.stencil = (DisplayMode & GLUT_STENCIL) != 0;
    attributes.antialias = (DisplayMode & GLUT_MULTISAMPLE) != 0 && !PageAsksNoSmoothing();
    // What a frame leaves stays for the next, as Hyperspace's trails need.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(Canvas, &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        fprintf(stderr, "This browser gives the page no WebGL.\n");
        exit(1);
    }
    glutReshapeWindow(InitialWidth, InitialHeight);

    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, OnDomKeyDown);
    ListenToPointers();
    ListenToContextLoss();
    emscripten_set_wheel_callback(Canvas, nullptr, EM_TRUE, OnDomWheel);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, OnDomResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                             OnDomFullScreenChange);
    RedisplayPosted = true;
    return 1;
}

void glutReshapeFunc(void (*callback)(int, int)) {
    Glut.reshape = callback;
}

void glutDisplayFunc(void (*callback)()) {
    Glut.display = callback;
}

void glutIdleFunc(void (*callback)()) {
    Glut.idle = callback;
}

void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
    Glut.keyboard = callback;
}

void glutSpecialFunc(void (*callback)(int, int, int)) {
    Glut.special = callback;
}

void glutMouseFunc(void (*callback)(int, int, int, int)) {
    Glut.mouse = callback;
}

void glutMotionFunc(void (*callback)(int, int)) {
    Glut.motion = callback;
}

// The browser itself draws no frame for a hidden page, and the page's clock
// stands still meanwhile (shell/platform_web.cpp): no status to report.
void glutWindowStatusFunc(void (*)(int)) {}

void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value) {
    int slot = PutTimer({callback, value});
    if (slot >= 0) {
        StartTimeout(milliseconds, slot);
        return;
    }
    fprintf(stderr, "glutTimerFunc: more than %d timers waiting; this one is dropped\n",
            TimerSlots);
}

void glutMainLoop() {
    StartAnimationFrames();
    // Back to the browser, which calls the loop from now on; main never returns.
    emscripten_unwind_to_js_event_loop();
}

void glutPostRedisplay() {
    RedisplayPosted = true;
}

// The browser shows the canvas when the frame's task ends.
void glutSwapBuffers() {}

// The canvas fills the page; and during a key or mouse press, a gesture, the
// browser goes full screen too. At start-up, without a gesture, it only fills the page.
void glutFullScreen() {
    Windowed = false;
    SizeStale = true;
    MeasureCanvas();
    if (InputDepth > 0) EnterBrowserFullScreen();
}

// A window of that many program pixels in the middle of the page, out of
// the browser's full screen.
void glutReshapeWindow(int width, int height) {
    Windowed = true;
    WindowedWidth = width < 1 ? 1 : width;
    WindowedHeight = height < 1 ? 1 : height;
    LeaveBrowserFullScreen();
    MeasureCanvas();
}

void glutSetCursor(int cursor) {
    SetCanvasCursor(cursor == GLUT_CURSOR_NONE);
}

int glutGet(GLenum what) {
    switch (what) {
    case GLUT_WINDOW_WIDTH:
        return Width;
    case GLUT_WINDOW_HEIGHT:
        return Height;
    case GLUT_FULL_SCREEN:
        return Windowed ? 0 : 1;
    case GLUT_ELAPSED_TIME:
        return int(emscripten_get_now() - StartMs);
    case GLUT_SCREEN_WIDTH:
    case GLUT_SCREEN_HEIGHT: {
        int width = 0, height = 0;
        emscripten_get_screen_size(&width, &height);
        double ratio = emscripten_get_device_pixel_ratio();
        return ProgramPixels(AtLeastOne((what == GLUT_SCREEN_WIDTH ? width : height) * ratio),
                             Scale);
    }
    default:
        return 0;
    }
}
