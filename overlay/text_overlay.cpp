// The bitmap-font text renderer and its one timed message. Text is drawn in
// window pixels, one textured quad per glyph, over whatever the frame holds;
// every text is formatted into a fixed 80-byte buffer. The sizes and places
// below are those of a 96-dpi screen: each is multiplied by the screen's scale.
#include <cstdio> // snprintf
#include <GL/glut.h>

#include "overlay/overlay.h"
#include "shell/shell.h"

static const float MessageSize = 20.0f;
static const int16_t MessageX = 10, MessageY = 25;
static const int16_t FrameRateInset = 120; // from the right edge
static const double ErrorLineAt = 0.4;     // of the window width
static const double MessageSeconds = 3.0;
static const int ErrorTextLimit = 60;
static const float AlphaCutoff = 0.1f; // near-black texels of the sheet vanish

// The sheet is 16 columns by 8 rows of cells.
static const float CellS = 1.0f / 16, CellT = 1.0f / 8;
// Sampling starts 0.01 into the cell in s and below the cell's top in t.
static const float SampleShift = 0.01f;

// ---- Pure glyph layout ------------------------------------------------------

bool GlyphCellOf(unsigned char c, GlyphCell* cell) {
    int g = (c - 32) & 255; // codes below 32 wrap to the far rows
    if (g == 0) return false;
    cell->column = g % 16;
    cell->row = g / 16;
    cell->s0 = float(cell->column) / 16.0f + SampleShift;
    cell->t0 = 0.875f - float(cell->row) / 8.0f - SampleShift;
    cell->s1 = cell->s0 + CellS;
    cell->t1 = cell->t0 + CellT;
    return true;
}

float GlyphWidth(float size) {
    return float(double(size) * 0.5);
}

float GlyphAdvance(float size) {
    return float(double(size) * 0.45);
}

int16_t AdvancePen(int16_t px, float advance) {
    return int16_t(TruncateToInt32(double(px) + double(advance), px));
}

void FormatGLErrorText(const char* text, uint32_t code, char* buffer, size_t size) {
    if (text)
        snprintf(buffer, size, "OpenGL Error: %.*s", ErrorTextLimit, text);
    else
        snprintf(buffer, size, "OpenGL Error: unknown error 0x%04X", unsigned(code));
}

void FormatGLError(uint32_t code, char* buffer, size_t size) {
    FormatGLErrorText(reinterpret_cast<const char*>(gluErrorString(code)), code, buffer, size);
}

static double SecondsNow() {
    return double(FrameClock) * 0.001;
}

// A size or a distance from the window's edge at the screen's scale.
static float Scaled(float size) {
    return size * float(ScreenScale);
}
static int16_t Scaled(int16_t pixels) {
    return int16_t(pixels * int(ScreenScale));
}

// ---- TextOverlay ------------------------------------------------------------

TextOverlay::TextOverlay()
    : rememberedX(0), rememberedY(0), rememberFlag(1),
      messageExpiry(0.0), color{1.0f, 1.0f, 1.0f, 1.0f}, rememberedText{}, fontTexture(0) {}

// The font texture belongs to the texture table; nothing to release here.
TextOverlay::~TextOverlay() {}

void TextOverlay::DrawText(const char* text, int16_t x, int16_t y, float size) {
    int16_t by = int16_t(glutGet(GLUT_WINDOW_HEIGHT) - y);
    float w = GlyphWidth(size);
    float a = GlyphAdvance(size);

    glColor4d(color[0], color[1], color[2], color[3]);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glDepthMask(GL_FALSE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, AlphaCutoff);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); // left so; the next frame sets its own
    glPushMatrix();
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    int16_t px = x;
    for (const char* p = text; *p; p++) {
        GlyphCell cell;
        if (GlyphCellOf(static_cast<unsigned char>(*p), &cell)) {
            float left = px, bottom = by;
            glBegin(GL_QUADS);
            glTexCoord2f(cell.s0, cell.t0);
            glVertex2f(left, bottom);
            glTexCoord2f(cell.s1, cell.t0);
            glVertex2f(left + w, bottom);
            glTexCoord2f(cell.s1, cell.t1);
            glVertex2f(left + w, bottom + size);
            glTexCoord2f(cell.s0, cell.t1);
            glVertex2f(left, bottom + size);
            glEnd();
        }
        px = AdvancePen(px, a);
    }

    glPopMatrix();
    glPopAttrib();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);

    if (rememberFlag) {
        rememberedX = x;
        rememberedY = y;
        // Bounded, and always terminated: an over-long text keeps its first 79
        // bytes. Byte by byte, since RefreshMessage passes rememberedText itself.
        int n = 0;
        for (; n < TextBufferSize - 1 && text[n]; n++)
            rememberedText[n] = text[n];
        rememberedText[n] = '\0';
    }
}

void TextOverlay::ShowMessage(const char* format, double value) {
    char buffer[TextBufferSize];
    snprintf(buffer, sizeof buffer, format, value);
    DrawText(buffer, Scaled(MessageX), Scaled(MessageY), Scaled(MessageSize));
    messageExpiry = SecondsNow() + MessageSeconds;
}

void TextOverlay::ShowMessage(const char* format, int value) {
    char buffer[TextBufferSize];
    snprintf(buffer, sizeof buffer, format, value);
    DrawText(buffer, Scaled(MessageX), Scaled(MessageY), Scaled(MessageSize));
    messageExpiry = SecondsNow() + MessageSeconds;
}

void TextOverlay::ShowMessage(const char* text) {
    char buffer[TextBufferSize];
    snprintf(buffer, sizeof buffer, "%s", text);
    DrawText(buffer, Scaled(MessageX), Scaled(MessageY), Scaled(MessageSize));
    messageExpiry = SecondsNow() + MessageSeconds;
}

void TextOverlay::RefreshMessage() {
    if (SecondsNow() < messageExpiry)
        DrawText(rememberedText, int16_t(rememberedX), int16_t(rememberedY), Scaled(MessageSize));
    else
        messageExpiry = 0.0;
}

void TextOverlay::DrawFrameRate(int framesPerSecond) {
    rememberFlag = 0;
    char buffer[TextBufferSize];
    snprintf(buffer, sizeof buffer, "%3d Frame/Sec", framesPerSecond);
    DrawText(buffer, int16_t(WindowWidth - uint32_t(Scaled(FrameRateInset))), Scaled(MessageY),
             Scaled(MessageSize));
    rememberFlag = 1;
}

// One error per call: further pending errors come out in later frames. The
// error line itself is not remembered; the expiry brings the last message back.
void TextOverlay::ReportGLError() {
    rememberFlag = 0;
    GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        char buffer[TextBufferSize];
        FormatGLError(code, buffer, sizeof buffer);
        DrawText(buffer, int16_t(TruncateToInt32(WindowWidth * ErrorLineAt)), Scaled(MessageY),
                 Scaled(MessageSize));
        messageExpiry = SecondsNow() + MessageSeconds;
    }
    rememberFlag = 1;
}
