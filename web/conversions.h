// The page's GLUT without the browser: DOM keys as GLUT's codes, and the
// canvas's CSS pixels as device pixels. Built natively too, for the unit tests.
#pragma once

enum class KeyKind { None, Ascii, Special };
struct GlutKey {
    KeyKind kind;
    int code; // the character for Ascii, GLUT_KEY_* for Special
};

// One UTF-8 character: its code point, or -1 when the text is not exactly one.
int SingleCodePoint(const char* text);

// A DOM key (KeyboardEvent.key and .location, Control held or not) as
// freeglut on X delivers it; KeyKind::None for a key it gives nothing for.
GlutKey GlutKeyOf(const char* key, int location, bool control);

// Whether the browser keeps its own action for the key (its shortcuts).
bool KeepsBrowserAction(const GlutKey& key, bool control, bool alt, bool meta);

// A pointer position in CSS pixels from the canvas's corner as a backing-store pixel.
int BackingPixel(double cssOffset, double cssSize, int backingSize);

// A size in device pixels, rounded, never below one.
int AtLeastOne(double pixels);
