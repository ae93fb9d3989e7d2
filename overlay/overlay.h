// Text overlay: flat text in window pixels over the finished scene, drawn with
// a 16 x 8 cell bitmap font; timed messages, the frame-rate readout, OpenGL
// error lines, the help page and the fading title caption.
#pragma once

#include <cstdint>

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
    double messageExpiry;
    float color[4];
    char rememberedText[80];
    uint32_t fontTexture;
};
extern TextOverlay Overlay;

void DrawHelpScreen();
void DrawTitleCaption(const char* text, int16_t x, int16_t y, float size, float alpha);

// Pure pieces of the glyph layout.
struct GlyphCell {
    float s0, t0, s1, t1; // texture window of the glyph, bottom-left to top-right
};
// False for the space (nothing to draw); otherwise the cell of byte c.
bool GlyphCellOf(unsigned char c, GlyphCell* cell);
// The pen after one character: px + advance, truncated and held in 16 bits.
int16_t AdvancePen(int16_t px, float advance);
