// Text overlay: flat text in window pixels over the finished scene, drawn with
// a 16 x 8 cell bitmap font; timed messages, the frame-rate readout, OpenGL
// error lines, the help page and the fading title caption. Above animation/ and
// the shell (clock, window size); the controls above hand it their messages.
#pragma once

#include <cstddef>
#include <cstdint>

// Window-pixel positions are computed in double and truncated toward zero like
// a cast to int32_t, for every value: NaN gives ifNaN, a value beyond the range
// the nearest end (convert.cpp). The controls and the caption use it too.
int32_t TruncateToInt32(double value, int32_t ifNaN = 0);

constexpr int TextBufferSize = 80; // 79 characters and the terminator

class TextOverlay {
  public:
    TextOverlay();
    virtual ~TextOverlay();

    // x from the window's left edge, y from its top edge down to the glyphs' bottom edge.
    void DrawText(const char* text, int16_t x, int16_t y, float size);
    void ShowMessage(const char* format, double value);
    void ShowMessage(const char* format, int value);
    void ShowMessage(const char* text);
    void RefreshMessage();
    void DrawFrameRate(int framesPerSecond);
    void ReportGLError();

    int32_t rememberedX;
    int32_t rememberedY;
    int32_t rememberFlag;
    double messageExpiry; // seconds on the FrameClock scale; 0.0 when no message is pending
    float color[4];
    char rememberedText[TextBufferSize];
    uint32_t fontTexture;
};
extern TextOverlay Overlay;

void DrawHelpScreen();
void DrawTitleCaption(const char* text, int16_t x, int16_t y, float size, float alpha);

// Pure pieces of the glyph layout.
struct GlyphCell {
    int column, row;      // cell of the sheet, row 8 to 15 wrapping onto rows 0 to 7
    float s0, t0, s1, t1; // texture window of the glyph, bottom-left to top-right
};
// False for the space (nothing to draw); otherwise the cell of byte c.
bool GlyphCellOf(unsigned char c, GlyphCell* cell);
float GlyphWidth(float size);   // quad width in pixels
float GlyphAdvance(float size); // pen advance in pixels before truncation
// The pen after one character: px + advance, truncated and held in 16 bits.
int16_t AdvancePen(int16_t px, float advance);

// The error line for an OpenGL error code: "OpenGL Error: " and GLU's text
// (60 characters at most), or the code in hex when GLU has no text (null).
void FormatGLErrorText(const char* text, uint32_t code, char* buffer, size_t size);
void FormatGLError(uint32_t code, char* buffer, size_t size);

// The help page: the title and its lines as data, and where they stand.
constexpr int HelpLineCount = 26;
extern const char* const HelpTitle;
extern const char* const HelpLines[HelpLineCount];
struct HelpPageLayout {
    int16_t titleY;
    int16_t lineY[HelpLineCount];
};
// Sizes and places as on a 96-dpi screen; DrawHelpScreen multiplies them by
// the screen's scale, which LayOutHelpPage takes.
HelpPageLayout LayOutHelpPage(uint32_t windowHeight, uint32_t scale = 1);
constexpr int16_t HelpTitleX = 20, HelpLineX = 30;
constexpr float HelpTitleSize = 30.0f;
constexpr int16_t HelpLineSize = 18;

// The caption's shaken position for this frame; reads oscillator slots 17 and
// 18 and takes 4 to 6 numbers from the shared generator.
void ShakeCaption(int16_t x, int16_t y, float size, int16_t* jx, int16_t* jy);
