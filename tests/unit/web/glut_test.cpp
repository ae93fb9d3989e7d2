// The page's GLUT's pure parts, natively: the codes it gives for DOM keys are
// checked against the system's freeglut, the GLUT the desktop program has.
#include <climits>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

#include "web/conversions.h"
#include "web/timers.h"
#include "web/gestures.h"

namespace {

constexpr int Left = 0, Right = 2; // KeyboardEvent.location

struct KeyCase {
    const char* key;
    int location;
    bool control;
    KeyKind kind;
    int code;
};

const KeyCase KeyCases[] = {
    {"a", Left, false, KeyKind::Ascii, 'a'},
    {"(", Left, false, KeyKind::Ascii, '('},         // Shift+9: the character, not the key
    {"\xC3\xA9", Left, false, KeyKind::Ascii, 0xE9}, // é, Latin-1
    {"\xC3\xBF", Left, false, KeyKind::Ascii, 0xFF}, // ÿ, the last of Latin-1
    {"\xC4\x80", Left, false, KeyKind::None, 0},     // Ā: beyond Latin-1
    {"\xE2\x82\xAC", Left, false, KeyKind::None, 0}, // €
    {"a", Left, true, KeyKind::Ascii, 1},
    {"Z", Left, true, KeyKind::Ascii, 26},
    {"@", Left, true, KeyKind::Ascii, 0},
    {"_", Left, true, KeyKind::Ascii, 31},
    {"?", Left, true, KeyKind::Ascii, 127},
    {"1", Left, true, KeyKind::Ascii, '1'}, // no control character for a digit
    {"Escape", Left, false, KeyKind::Ascii, 27},
    {"Enter", Left, false, KeyKind::Ascii, 13},
    {"Tab", Left, false, KeyKind::Ascii, 9},
    {"Backspace", Left, false, KeyKind::Ascii, 8},
    {"Delete", Left, false, KeyKind::Ascii, 127},
    {"F1", Left, false, KeyKind::Special, GLUT_KEY_F1},
    {"F9", Left, false, KeyKind::Special, GLUT_KEY_F9},
    {"F10", Left, false, KeyKind::Special, GLUT_KEY_F10},
    {"F12", Left, false, KeyKind::Special, GLUT_KEY_F12},
    {"F13", Left, false, KeyKind::None, 0},
    {"F0", Left, false, KeyKind::None, 0},
    {"F1x", Left, false, KeyKind::None, 0},
    {"ArrowLeft", Left, false, KeyKind::Special, GLUT_KEY_LEFT},
    {"ArrowUp", Left, false, KeyKind::Special, GLUT_KEY_UP},
    {"ArrowRight", Left, false, KeyKind::Special, GLUT_KEY_RIGHT},
    {"ArrowDown", Left, false, KeyKind::Special, GLUT_KEY_DOWN},
    {"PageUp", Left, false, KeyKind::Special, GLUT_KEY_PAGE_UP},
    {"PageDown", Left, false, KeyKind::Special, GLUT_KEY_PAGE_DOWN},
    {"Home", Left, false, KeyKind::Special, GLUT_KEY_HOME},
    {"End", Left, false, KeyKind::Special, GLUT_KEY_END},
    {"Insert", Left, false, KeyKind::Special, GLUT_KEY_INSERT},
    {"NumLock", Left, false, KeyKind::Special, GLUT_KEY_NUM_LOCK},
    {"Clear", Left, false, KeyKind::Special, GLUT_KEY_BEGIN},
    {"Shift", Left, false, KeyKind::Special, GLUT_KEY_SHIFT_L},
    {"Shift", Right, false, KeyKind::Special, GLUT_KEY_SHIFT_R},
    {"Control", Left, true, KeyKind::Special, GLUT_KEY_CTRL_L},
    {"Control", Right, true, KeyKind::Special, GLUT_KEY_CTRL_R},
    {"Alt", Right, false, KeyKind::Special, GLUT_KEY_ALT_R},
    {"Meta", Left, false, KeyKind::Special, GLUT_KEY_SUPER_L},
    {"OS", Right, false, KeyKind::Special, GLUT_KEY_SUPER_R},
    {"ArrowLeft", Right, false, KeyKind::Special, GLUT_KEY_LEFT}, // only modifiers have sides
    {"CapsLock", Left, false, KeyKind::None, 0},
    {"Unidentified", Left, false, KeyKind::None, 0},
    {"", Left, false, KeyKind::None, 0},
};

} // namespace

TEST(WebGlut, DomKeysAsFreeglutGivesThem) {
    for (const KeyCase& c : KeyCases) {
        GlutKey key = GlutKeyOf(c.key, c.location, c.control);
        EXPECT_EQ(int(key.kind), int(c.kind)) << c.key << " location " << c.location;
        EXPECT_EQ(key.code, c.code) << c.key;
    }
}

TEST(WebGlut, SingleCodePoint) {
    const struct {
        const char* text;
        int point;
    } cases[] = {
        {"A", 'A'},
        {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"", -1},
        {"ab", -1},
        {"\xC3\xA9x", -1},
        {"\xA9", -1},     // a lone continuation
        {"\xE2\x82", -1}, // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleCodePoint(c.text), c.point) << c.text;
}

TEST(WebGlut, BrowserKeepsItsShortcutsOnly) {
    const GlutKey letter{KeyKind::Ascii, 'f'}, f5{KeyKind::Special, GLUT_KEY_F5},
        left{KeyKind::Special, GLUT_KEY_LEFT}, tab{KeyKind::Ascii, 9};
    const struct {
        GlutKey key;
        bool control, alt, meta, kept;
    } cases[] = {
        {letter, false, false, false, false}, {letter, true, false, false, true},
        {letter, false, true, false, true},   {letter, false, false, true, true},
        {f5, false, false, false, true},      {left, false, false, false, false},
        {tab, false, false, false, true}, // Tab moves the focus to the page's controls too
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepsBrowserAction(c.key, c.control, c.alt, c.meta), c.kept)
            << c.key.code << " " << c.control << c.alt << c.meta;
}

TEST(WebGlut, CssPixelsAsDevicePixels) {
    const struct {
        double offset, cssSize;
        int backing, pixel;
    } cases[] = {
        {0, 400, 800, 0},     {0.4, 400, 800, 0},   {0.5, 400, 800, 1},   {399.9, 400, 800, 799},
        {-0.1, 400, 800, -1}, {450, 400, 800, 900}, // outside while a button is held
        {10, 0, 800, 0},      {10, -5, 800, 0},     {100, 300, 300, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackingPixel(c.offset, c.cssSize, c.backing), c.pixel)
            << c.offset << " of " << c.cssSize << " CSS px on " << c.backing;

    const struct {
        double pixels;
        int size;
    } sizes[] = {{0, 1}, {0.4, 1}, {-3, 1}, {1.5, 2}, {799.5, 800}, {1280.2, 1280}};
    for (const auto& s : sizes)
        EXPECT_EQ(AtLeastOne(s.pixels), s.size) << s.pixels;
}

// The browser's timeout hands its slot back as a number from JavaScript: any
// int, and an empty or unknown slot gives no callback rather than memory
// outside the table.
TEST(WebGlut, TimerSlots) {
    static int fired = 0;
    auto fire = [](int value) { fired += value; };
    for (int slot = 0; slot < TimerSlots; slot++)
        ASSERT_EQ(PutTimer({fire, slot}), slot);
    EXPECT_EQ(PutTimer({fire, 0}), -1) << "every slot taken";

    for (int slot : {-1, TimerSlots, TimerSlots + 1, INT_MAX, INT_MIN, -TimerSlots})
        EXPECT_EQ(TakeTimer(slot).callback, nullptr) << slot;

    GlutTimer taken = TakeTimer(5);
    ASSERT_EQ(taken.callback, +fire);
    EXPECT_EQ(taken.value, 5);
    EXPECT_EQ(TakeTimer(5).callback, nullptr) << "taken once";
    EXPECT_EQ(PutTimer({fire, 7}), 5) << "the freed slot is used again";
    for (int slot = 0; slot < TimerSlots; slot++)
        TakeTimer(slot).callback(1);
    EXPECT_EQ(fired, TimerSlots);
}

// A wallpaper host's frame-rate limit: on a display of any refresh, the
// frames keep the limit's pace and never pass it; without a limit every
// display refresh draws.
TEST(WebGlut, FrameRateLimit) {
    const struct {
        double limit, refreshHz;
        int drawnInTenSeconds; // the frames the refreshes give within the limit
    } cases[] = {
        {30, 60, 300},   {30, 144, 300}, {24, 60, 240}, {60, 60, 600}, {45, 60, 450},
        {30, 59.5, 300}, {120, 60, 600}, {0, 60, 600},  {-5, 60, 600},
    };
    for (const auto& c : cases) {
        double due = 0;
        int drawn = 0;
        double period = 1000.0 / c.refreshHz;
        // A refresh a little early or late, as a browser's animation frames come.
        for (int i = 0; i < int(10 * c.refreshHz); i++)
            drawn += FrameDue(c.limit, 5000 + i * period + (i % 3 - 1) * 0.8, due) ? 1 : 0;
        SCOPED_TRACE(testing::Message() << c.limit << " a second at " << c.refreshHz << " Hz");
        if (c.limit > 0) {
            EXPECT_LE(drawn, int(10 * c.limit) + 1);
        }
        EXPECT_GE(drawn, c.drawnInTenSeconds - 1);
        EXPECT_LE(drawn, c.drawnInTenSeconds + 1);
    }
    double due = 0;
    EXPECT_TRUE(FrameDue(30, 1000, due)) << "the first frame of a new limit at once";
    EXPECT_FALSE(FrameDue(30, 1010, due));
    EXPECT_TRUE(FrameDue(30, 1032, due)) << "a frame up to 2 ms early is on time";
    EXPECT_TRUE(FrameDue(30, 5000, due)) << "after a long wait, one frame";
    EXPECT_FALSE(FrameDue(30, 5010, due)) << "and no burst to catch up";
}

TEST(WebGlut, WholeDevicePixelsPerProgramPixel) {
    const struct {
        double ratio;
        int scale;
    } ratios[] = {{0.5, 1}, {1, 1}, {1.25, 1}, {1.5, 2}, {2, 2}, {2.625, 3}, {3, 3}, {0, 1}};
    for (const auto& r : ratios)
        EXPECT_EQ(PixelScaleOf(r.ratio), r.scale) << r.ratio;

    // The program's window covers the canvas, its last pixel perhaps past the edge.
    const struct {
        int device, scale, program;
    } spans[] = {{1170, 3, 390}, {1082, 3, 361}, {1024, 1, 1024}, {1, 3, 1}, {0, 2, 1}, {5, 0, 5}};
    for (const auto& s : spans)
        EXPECT_EQ(ProgramPixels(s.device, s.scale), s.program) << s.device << " / " << s.scale;
}

namespace {

// A touch sequence: each event and what it must give the program.
struct TouchEvent {
    enum { Down, Move, Up, Cancel } kind;
    int id;
    double x, y;
    std::vector<GestureStep> gives;
};

std::vector<GestureStep> Feed(TouchGesture& gesture, const TouchEvent& e) {
    GestureOutput out[MostGestureOutputs];
    int n = e.kind == TouchEvent::Down ? TouchDown(gesture, e.id, e.x, e.y, out)
            : e.kind == TouchEvent::Move
                ? TouchMove(gesture, e.id, e.x, e.y, out)
                : TouchUp(gesture, e.id, e.x, e.y, e.kind == TouchEvent::Cancel, out);
    std::vector<GestureStep> steps;
    for (int i = 0; i < n; i++)
        steps.push_back(out[i].step);
    return steps;
}

} // namespace

TEST(WebGlut, TouchGestures) {
    using G = GestureStep;
    using T = TouchEvent;
    const double Far = 100 * PinchStepRatio * PinchStepRatio * 1.001; // two steps past 100
    const struct {
        const char* name;
        std::vector<TouchEvent> events;
    } cases[] = {
        {"a tap",
         {{T::Down, 1, 50, 50, {}}, {T::Move, 1, 55, 55, {}}, {T::Up, 1, 55, 55, {G::Tap}}}},
        {"a cancelled touch is no tap", {{T::Down, 1, 50, 50, {}}, {T::Cancel, 1, 50, 50, {}}}},
        {"a drag presses where the finger came down",
         {{T::Down, 1, 50, 50, {}},
          {T::Move, 1, 50, 50 + TapSlop + 1, {G::Press, G::Motion}},
          {T::Move, 1, 80, 90, {G::Motion}},
          {T::Up, 1, 80, 90, {G::Release}}}},
        {"a cancelled drag lets go",
         {{T::Down, 1, 0, 0, {}},
          {T::Move, 1, 30, 0, {G::Press, G::Motion}},
          {T::Cancel, 1, 30, 0, {G::Release}}}},
        {"fingers apart: closer, a key per step",
         {{T::Down, 1, 0, 0, {}},
          {T::Down, 2, 100, 0, {}},
          {T::Move, 2, Far, 0, {G::Closer, G::Closer}},
          {T::Up, 2, Far, 0, {}},
          {T::Move, 1, 60, 60, {}}, // the finger left behind does not drag
          {T::Up, 1, 60, 60, {}}}},
        {"fingers together: farther",
         {{T::Down, 1, 0, 0, {}},
          {T::Down, 2, Far, 0, {}},
          {T::Move, 2, 99.9, 0, {G::Farther, G::Farther}}}},
        {"two fingers on one spot send nothing until they part by more than the slop",
         {{T::Down, 1, 50, 50, {}},
          {T::Down, 2, 50, 50, {}},
          {T::Move, 1, 50, 50, {}},
          {T::Move, 2, 50 + TapSlop, 50, {}},
          {T::Move, 2, 50 + 100, 50, {}}, // the pinch starts here, at 100
          {T::Move, 2, 50 + Far, 50, {G::Closer, G::Closer}}}},
        {"fingers brought to one spot stop sending at the slop",
         {{T::Down, 1, 0, 0, {}},
          {T::Down, 2, 50, 0, {}},
          // 50 down to the slop of 10 is 11 steps of 1.15
          {T::Move, 2, 0, 0, std::vector<G>(11, G::Farther)},
          {T::Move, 1, 0, 0, {}},
          {T::Move, 2, 100, 0, std::vector<G>(15, G::Closer)}}}, // and on from there
        {"a second finger ends the drag first",
         {{T::Down, 1, 0, 0, {}},
          {T::Move, 1, 40, 0, {G::Press, G::Motion}},
          {T::Down, 2, 100, 0, {G::Release}},
          {T::Up, 1, 40, 0, {}},
          {T::Up, 2, 100, 0, {}}}},
        {"a touch that began elsewhere is not followed",
         {{T::Move, 7, 10, 10, {}},
          {T::Up, 7, 10, 10, {}},
          {T::Down, 1, 0, 0, {}},
          {T::Up, 1, 0, 0, {G::Tap}}}},
    };
    for (const auto& c : cases) {
        TouchGesture gesture;
        // Counted apart from the message, which is built only on a failure.
        for (size_t i = 0; i < c.events.size(); i++)
            EXPECT_EQ(Feed(gesture, c.events[i]), c.events[i].gives) << c.name << ", event " << i;
    }
}
