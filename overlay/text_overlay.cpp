// Placeholder until the text overlay lands.
#include "overlay/overlay.h"

TextOverlay::TextOverlay()
    : rememberedX(0), rememberedY(0), rememberFlag(1),
      messageExpiry(0.0), color{1.0f, 1.0f, 1.0f, 1.0f}, rememberedText{}, fontTexture(0) {}
TextOverlay::~TextOverlay() {}
void TextOverlay::DrawText(const char*, int16_t, int16_t, float) {}
void TextOverlay::ShowMessage(const char*, double) {}
void TextOverlay::ShowMessage(const char*, int) {}
void TextOverlay::ShowMessage(const char*) {}
void TextOverlay::RefreshMessage() {}
void TextOverlay::DrawFrameRate(int) {}
void TextOverlay::ReportGLError() {}
void DrawHelpScreen() {}
void DrawTitleCaption(const char*, int16_t, int16_t, float, float) {}
