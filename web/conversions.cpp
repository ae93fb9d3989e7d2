// The page's GLUT's pure parts: what a DOM key is to GLUT, and the canvas's pixels.
#include "web/conversions.h"

#include <cmath>         // lround, floor
#include <cstring>       // strcmp, strlen
#include <GL/freeglut.h> // the page's own GLUT's key codes (web/include/GL)

namespace {

constexpr int DomLocationRight = 2; // KeyboardEvent.location of a right-hand modifier
constexpr int ControlMask = 0x1F, DeleteCode = 127;
constexpr int LastLatin1 = 0xFF;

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

} // namespace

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

// KeyboardEvent.key is the character the key gives with its modifiers, so
// Shift+9 is "(": Latin-1 characters come as themselves, Control with a
// letter or @[\]^_ as the control character, Control+? as Delete; then F1 to
// F12 and the named keys above.
GlutKey GlutKeyOf(const char* key, int location, bool control) {
    int point = SingleCodePoint(key);
    if (point >= 0) {
        if (point > LastLatin1) return {KeyKind::None, 0}; // X gives no byte either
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

int BackingPixel(double cssOffset, double cssSize, int backingSize) {
    if (cssSize <= 0) return 0;
    return int(floor(cssOffset * double(backingSize) / cssSize));
}

int AtLeastOne(double pixels) {
    long rounded = lround(pixels);
    return rounded < 1 ? 1 : int(rounded);
}
