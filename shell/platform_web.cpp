// The platform in the browser (Emscripten): the page's clock, the pictures
// packed into the root of the virtual file system, and the GLUT subset the
// program calls, over html5.h's events and a WebGL 1 canvas (the GL layer
// draws on it). Keys and the mouse reach the program as freeglut on X gives them.
#include <cerrno>       // errno, EISDIR, ENODEV
#include <cmath>        // lround, floor
#include <dirent.h>     // opendir, readdir, closedir
#include <cstdio>       // fopen, fprintf
#include <cstdlib>      // atexit, exit
#include <cstring>      // strcmp, strlen
#include <sys/stat.h>   // fstat, S_ISREG
#include <emscripten.h> // EM_JS, EMSCRIPTEN_KEEPALIVE, emscripten_get_now
#include <emscripten/html5.h>
#include <GL/freeglut.h> // the page's own GLUT (web/include/GL)

#include "shell/platform.h"
#include "shell/shell.h" // ShowPictures

// ---- Platform services ------------------------------------------------------

namespace {

constexpr int64_t CountsPerSecond = 1000000; // the counter counts microseconds
constexpr int64_t CountsPerMs = CountsPerSecond / 1000;

// The page's test entry (the URL's query holds "test"): the clock stands at
// what the caller sets, 0 until then, and frames are drawn only when asked.
EM_JS(int, QueryHasTest, (), { return new URLSearchParams(location.search).has('test') ? 1 : 0; });

bool TestEntry() {
    static const bool test = QueryHasTest() != 0;
    return test;
}
double TestClockMs = 0;

} // namespace

int64_t QueryCounter() {
    double ms = TestEntry() ? TestClockMs : emscripten_get_now();
    return int64_t(ms * double(CountsPerMs));
}

int64_t QueryCounterFrequency() {
    return CountsPerSecond;
}

// The pictures are packed into the root, which is the working directory, so
// the first place looked in has them; there is no executable's folder.
bool ExecutableFolder(char*, size_t) {
    return false;
}

FILE* OpenRegularFile(const char* fileName) {
    FILE* file = fopen(fileName, "rb");
    if (!file) return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        int error = fstat(fileno(file), &status) != 0 ? errno
                    : S_ISDIR(status.st_mode)         ? EISDIR
                                                      : ENODEV;
        fclose(file);
        errno = error;
        return nullptr;
    }
    return file;
}

// The page's virtual file system: the packed pictures and those dropped on it.
bool ListFolder(const char* folder, bool (*visit)(const char* name, void* context), void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (!visit(entry->d_name, context)) break;
    }
    closedir(dir);
    return true;
}

char** ProgramArguments(int*, char** argv) {
    return argv;
}

void ConnectStandardStreams() {
    // Standard output and error are the page's console, connected from the start.
}

void PauseMicroseconds(uint32_t) {
    // The browser paces the frames; a page must not block its one thread.
}

// ---- Pure pieces of the GLUT subset -------------------------------------------

namespace {

constexpr const char* Canvas = "#canvas";
constexpr int DomLocationRight = 2; // KeyboardEvent.location of a right-hand modifier
constexpr int WheelUpButton = 3, WheelDownButton = 4;
constexpr int ControlMask = 0x1F, DeleteCode = 127;

enum class KeyKind { None, Ascii, Special };
struct GlutKey {
    KeyKind kind;
    int code;
};

struct NamedKey {
    const char* name;
    KeyKind kind;
    int code;   // the left-hand one for a modifier
    bool sided; // a modifier: the right-hand key is code + 1
};

// The keys without a character, as freeglut on X reports them: control
// characters through the keyboard callback, the rest as special keys.
constexpr NamedKey NamedKeys[] = {
    {"Escape", KeyKind::Ascii, 27, false},
    {"Enter", KeyKind::Ascii, 13, false},
    {"Tab", KeyKind::Ascii, 9, false},
    {"Backspace", KeyKind::Ascii, 8, false},
    {"Delete", KeyKind::Ascii, DeleteCode, false},
    {"ArrowLeft", KeyKind::Special, GLUT_KEY_LEFT, false},
    {"ArrowUp", KeyKind::Special, GLUT_KEY_UP, false},
    {"ArrowRight", KeyKind::Special, GLUT_KEY_RIGHT, false},
    {"ArrowDown", KeyKind::Special, GLUT_KEY_DOWN, false},
    {"PageUp", KeyKind::Special, GLUT_KEY_PAGE_UP, false},
    {"PageDown", KeyKind::Special, GLUT_KEY_PAGE_DOWN, false},
    {"Home", KeyKind::Special, GLUT_KEY_HOME, false},
    {"End", KeyKind::Special, GLUT_KEY_END, false},
    {"Insert", KeyKind::Special, GLUT_KEY_INSERT, false},
    {"NumLock", KeyKind::Special, GLUT_KEY_NUM_LOCK, false},
    {"Clear", KeyKind::Special, GLUT_KEY_BEGIN, false}, // the keypad's 5 without Num Lock
    {"Shift", KeyKind::Special, GLUT_KEY_SHIFT_L, true},
    {"Control", KeyKind::Special, GLUT_KEY_CTRL_L, true},
    {"Alt", KeyKind::Special, GLUT_KEY_ALT_L, true},
    {"Meta", KeyKind::Special, GLUT_KEY_SUPER_L, true},
    {"OS", KeyKind::Special, GLUT_KEY_SUPER_L, true},
};

// One UTF-8 character: its code point, or -1 when the text is not exactly one.
int SingleCodePoint(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    int length = s[0] < 0x80 ? 1 : s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 0;
    if (length == 0 || strlen(text) != size_t(length)) return -1;
    if (length == 1) return s[0];
    int point = s[0] & (0x7F >> length);
    for (int i = 1; i < length; i++)
        point = (point << 6) | (s[i] & 0x3F);
    return point;
}

// A DOM key (KeyboardEvent.key, the character the key gives with its
// modifiers, so Shift+9 is "(") as GLUT delivers it: Latin-1 characters as
// themselves, Control with a letter or @[\]^_ as the control character,
// Control+? as Delete; F1 to F12 and the named keys above.
GlutKey GlutKeyOf(const char* key, int location, bool control) {
    int point = SingleCodePoint(key);
    if (point >= 0) {
        if (point > 0xFF) return {KeyKind::None, 0}; // beyond Latin-1: X gives no byte either
        if (control && ((point >= '@' && point <= '_') || (point >= 'a' && point <= 'z')))
            return {KeyKind::Ascii, point & ControlMask};
        if (control && point == '?') return {KeyKind::Ascii, DeleteCode};
        return {KeyKind::Ascii, point};
    }
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        int number = key[2] == 0 ? key[1] - '0'
                     : key[1] == '1' && key[2] >= '0' && key[2] <= '2' && key[3] == 0
                         ? 10 + key[2] - '0'
                         : 0;
        if (number >= 1) return {KeyKind::Special, GLUT_KEY_F1 + number - 1};
    }
    for (const NamedKey& named : NamedKeys)
        if (strcmp(key, named.name) == 0)
            return {named.kind, named.code + (named.sided && location == DomLocationRight ? 1 : 0)};
    return {KeyKind::None, 0};
}

// A browser shortcut (Control, Alt or Meta with a key, or a function key)
// keeps its default action; every other key the program gets is the page's alone.
bool KeepsBrowserAction(const GlutKey& key, bool control, bool alt, bool meta) {
    if (control || alt || meta) return true;
    return key.kind == KeyKind::Special && key.code >= GLUT_KEY_F1 && key.code <= GLUT_KEY_F12;
}

// A pointer position in CSS pixels from the canvas's corner as a backing-store pixel.
int BackingPixel(double cssOffset, double cssSize, int backingSize) {
    if (cssSize <= 0) return 0;
    return int(floor(cssOffset * double(backingSize) / cssSize));
}

int AtLeastOne(double pixels) {
    long rounded = lround(pixels);
    return rounded < 1 ? 1 : int(rounded);
}

} // namespace

// ---- The page's side, in JavaScript -----------------------------------------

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

EM_JS(void, LeaveBrowserFullScreen, (), {
    if (!(document.fullscreenElement || document.webkitFullscreenElement)) return;
    var leave = document.exitFullscreen || document.webkitExitFullscreen;
    var answer = leave.call(document);
    if (answer && answer.catch) answer.catch(function(){});
});

// Each animation frame runs one turn of the loop until the program exits;
// exit() unwinds as an ExitStatus, which ends the frames quietly.
EM_JS(void, StartAnimationFrames, (), {
    function turn() {
        var more;
        try {
            more = _ondrel_web_frame();
        } catch (e) {
            if (e instanceof ExitStatus || e == 'unwind') return;
            throw e;
        }
        if (more) requestAnimationFrame(turn);
    }
    requestAnimationFrame(turn);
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

// The test entry's record of what reached the program: [what, a, b, c, d].
EM_JS(void, RecordEvent, (int what, int a, int b, int c, int d), {
    (Module.glutEvents = Module.glutEvents || []).push([ what, a, b, c, d ]);
});

} // namespace

// ---- GLUT -------------------------------------------------------------------

namespace {

enum RecordedEvent { ReshapeEvent, KeyboardEvent, SpecialEvent, MouseEvent, MotionEvent };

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
int Width = 0, Height = 0;                   // the backing store, in device pixels
int ReportedWidth = -1, ReportedHeight = -1; // as the reshape callback last had it
bool SizeStale = true;

bool RedisplayPosted = false;
bool Stopped = false; // the program has exited
int InputDepth = 0;   // inside a key or mouse handler: a gesture, for full screen
int ButtonsDown = 0;  // bit per GLUT button
int PointerX = 0, PointerY = 0;

// What the display callback costs the main thread, for the benchmark.
unsigned int FramesDrawn = 0;
double DisplayMs = 0;

void Record(RecordedEvent what, int a, int b, int c = 0, int d = 0) {
    if (TestEntry()) RecordEvent(what, a, b, c, d);
}

void MeasureCanvas() {
    double ratio = emscripten_get_device_pixel_ratio();
    if (Windowed) {
        Width = WindowedWidth;
        Height = WindowedHeight;
        LayOutCanvas(1, Width / ratio, Height / ratio);
    } else {
        LayOutCanvas(0, 0, 0);
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight);
        Width = AtLeastOne(cssWidth * ratio);
        Height = AtLeastOne(cssHeight * ratio);
    }
    int backingWidth = 0, backingHeight = 0;
    emscripten_get_canvas_element_size(Canvas, &backingWidth, &backingHeight);
    if (backingWidth != Width || backingHeight != Height)
        emscripten_set_canvas_element_size(Canvas, Width, Height);
    SizeStale = false;
}

// Before any frame: the size the page gave the canvas reaches the program.
void DeliverReshape() {
    if (SizeStale) MeasureCanvas();
    if (Width == ReportedWidth && Height == ReportedHeight) return;
    ReportedWidth = Width;
    ReportedHeight = Height;
    Record(ReshapeEvent, Width, Height);
    if (Glut.reshape) Glut.reshape(Width, Height);
    RedisplayPosted = true;
}

// Pictures the visitor dropped or picked, written by the page into this folder
// of the virtual file system; they replace the sheet's between two frames.
constexpr const char* DroppedPictures = "/dropped";
bool PicturesPending = false;

void Display() {
    if (!Glut.display) return;
    if (PicturesPending) {
        PicturesPending = false;
        ShowPictures(DroppedPictures);
    }
    double start = emscripten_get_now();
    Glut.display();
    DisplayMs += emscripten_get_now() - start;
    FramesDrawn++;
}

void PointerAt(const EmscriptenMouseEvent* event) {
    double rect[4];
    CanvasRect(rect);
    PointerX = BackingPixel(event->clientX - rect[0], rect[2], Width);
    PointerY = BackingPixel(event->clientY - rect[1], rect[3], Height);
}

EM_BOOL OnDomKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (Stopped) return EM_FALSE;
    GlutKey key = GlutKeyOf(event->key, int(event->location), event->ctrlKey);
    if (key.kind == KeyKind::None) return EM_FALSE;
    InputDepth++;
    if (key.kind == KeyKind::Ascii) {
        Record(KeyboardEvent, key.code, PointerX, PointerY);
        if (Glut.keyboard) Glut.keyboard(static_cast<unsigned char>(key.code), PointerX, PointerY);
    } else {
        Record(SpecialEvent, key.code, PointerX, PointerY);
        if (Glut.special) Glut.special(key.code, PointerX, PointerY);
    }
    InputDepth--;
    return KeepsBrowserAction(key, event->ctrlKey, event->altKey, event->metaKey) ? EM_FALSE
                                                                                  : EM_TRUE;
}

void DeliverButton(int button, int state) {
    InputDepth++;
    Record(MouseEvent, button, state, PointerX, PointerY);
    if (Glut.mouse) Glut.mouse(button, state, PointerX, PointerY);
    InputDepth--;
}

// Presses count on the canvas; releases and moves anywhere, while a button is
// held, as X's implicit grab gives them to the window that had the press.
EM_BOOL OnDomMouseDown(int, const EmscriptenMouseEvent* event, void*) {
    if (Stopped || event->button > GLUT_RIGHT_BUTTON) return EM_FALSE;
    PointerAt(event);
    ButtonsDown |= 1 << event->button;
    DeliverButton(event->button, GLUT_DOWN);
    return EM_TRUE;
}

EM_BOOL OnDomMouseUp(int, const EmscriptenMouseEvent* event, void*) {
    if (Stopped || !(ButtonsDown & (1 << event->button))) return EM_FALSE;
    PointerAt(event);
    ButtonsDown &= ~(1 << event->button);
    DeliverButton(event->button, GLUT_UP);
    return EM_TRUE;
}

EM_BOOL OnDomMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    if (Stopped) return EM_FALSE;
    PointerAt(event); // where the pointer is now: motion and keys report it
    if (ButtonsDown == 0) return EM_FALSE;
    Record(MotionEvent, PointerX, PointerY);
    if (Glut.motion) Glut.motion(PointerX, PointerY);
    return EM_TRUE;
}

EM_BOOL OnDomWheel(int, const EmscriptenWheelEvent* event, void*) {
    if (Stopped || event->deltaY == 0) return EM_FALSE;
    PointerAt(&event->mouse);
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
}

struct Timer {
    void (*callback)(int);
    int value;
};
constexpr int TimerSlots = 32;
Timer Timers[TimerSlots] = {};

} // namespace

// One turn of the loop, each animation frame: the size, then the frame the
// idle callback asked for. The test entry draws only when asked.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_frame() {
    if (Stopped) return 0;
    DeliverReshape();
    if (TestEntry()) return 1;
    if (RedisplayPosted) {
        RedisplayPosted = false;
        Display();
    }
    if (Glut.idle) Glut.idle();
    return Stopped ? 0 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_timer(int slot) {
    Timer timer = Timers[slot];
    Timers[slot].callback = nullptr;
    if (!Stopped && timer.callback) timer.callback(timer.value);
}

// The test entry: set the clock (milliseconds), draw one frame now.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_test_clock(double milliseconds) {
    TestClockMs = milliseconds;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_test_frame() {
    if (Stopped || !TestEntry()) return;
    DeliverReshape();
    Display();
}

// The page has written the visitor's pictures into /dropped: shown from the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_pictures() {
    PicturesPending = true;
}

// Frames drawn and the main thread's milliseconds in the display callback.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned int ondrel_frames_drawn() {
    return FramesDrawn;
}

extern "C" EMSCRIPTEN_KEEPALIVE double ondrel_display_ms() {
    return DisplayMs;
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
    attributes.antialias = (DisplayMode & GLUT_MULTISAMPLE) != 0;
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
    emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnDomMouseDown);
    emscripten_set_mouseup_callback(window, nullptr, EM_TRUE, OnDomMouseUp);
    emscripten_set_mousemove_callback(window, nullptr, EM_TRUE, OnDomMouseMove);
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

void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value) {
    for (int slot = 0; slot < TimerSlots; slot++)
        if (!Timers[slot].callback) {
            Timers[slot] = {callback, value};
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

// A window of that many device pixels in the middle of the page, out of the
// browser's full screen.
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
        return AtLeastOne((what == GLUT_SCREEN_WIDTH ? width : height) * ratio);
    }
    default:
        return 0;
    }
}
