// The help page and the shaking, fading title caption. Both draw straight
// through DrawText with the remember flag clear, so neither ever becomes the
// remembered message.
#include "animation/animation.h"
#include "overlay/overlay.h"
#include "shell/shell.h"

// ---- Help page --------------------------------------------------------------

const char* const HelpTitle = "Ondrel";

// Leading blanks line the keys up under one another; keep them exact.
const char* const HelpLines[] = {
    "Special Controls for this simulation:",                        // 1
    "<Left/Right> - Adjust Main Speed",                             // 2
    "           []  Adjust Object Size",                            // 3
    "    <Button>   Hold down to MouseMove the image",              // 4
    "   <Up/Down>   Adjust Bump Size",                              // 5
    "Standard Controls in most simulations where applicable:",      // 6, after a gap
    "          -=  Adjust World Rotate Speed",                      // 7
    "  shift   _+  Adjust World Movement Speed",                    // 8
    "  shift   {}  Adjust World Closeness (Camera Z)",              // 9
    "  shift   ()  Adjust Light Rotate Speed",                      // 10
    "unshifted <>  Adjust Screen Magnification",                    // 11
    "           c  Toggle Frame-Per-Second Clock",                  // 12
    "           f  Toggle FullScreen/Window",                       // 13
    "           l  Adjust Letterbox Size 0-6",                      // 14
    "           p  Toggle Pause On/Off",                            // 15
    "           r  Reset/Randomize all parameters",                 // 16
    "           s  Toggle Color SpotLites On-Off",                  // 17
    "           t  Toggle Textures On-Off",                         // 18
    "           u  Toggle Universe of Stars On/Off",                // 19
    "           w  Toggle Polygons/Wireframe/Points",               // 20
    "      <SPACE> Toggle Hyperspace (non-blanking)",               // 21
    "        <ESC> to QUIT.",                                       // 22
    "   -------------------------------------------------------- ", // 23: 56 dashes
    "   A waving picture sheet in a drifting cloud of stars,",      // 24: about
    "   steered from the keyboard and the mouse.",                  // 25: about
    "   <?> to return",                                             // 26
};
static_assert(sizeof HelpLines / sizeof HelpLines[0] == HelpLineCount,
              "the help page has 26 lines");

static const int16_t HelpLineStep = 17;
static const double TitleGapSteps = 1.4;   // title to the first line
static const double GroupGapSteps = 0.3;   // extra space before the standard controls
static const int SecondGroupFirstLine = 5; // index of line 6
static const double TitleHeightShare = 0.09;

// The title stands at a share of the height whatever the scale; the steps
// below it grow with the scale, as the glyphs do.
HelpPageLayout LayOutHelpPage(uint32_t windowHeight, uint32_t scale) {
    HelpPageLayout layout;
    int step = HelpLineStep * int(scale);
    int16_t y = int16_t(TruncateToInt32(windowHeight * TitleHeightShare));
    layout.titleY = y;
    y = int16_t(TruncateToInt32(y + step * TitleGapSteps));
    for (int i = 0; i < HelpLineCount; i++) {
        if (i == SecondGroupFirstLine) y = int16_t(TruncateToInt32(y + step * GroupGapSteps));
        layout.lineY[i] = y;
        y = int16_t(y + step);
    }
    return layout;
}

void DrawHelpScreen() {
    Overlay.rememberFlag = 0;
    int scale = int(ScreenScale);
    HelpPageLayout layout = LayOutHelpPage(WindowHeight, ScreenScale);
    Overlay.DrawText(HelpTitle, int16_t(HelpTitleX * scale), layout.titleY,
                     HelpTitleSize * float(scale));
    for (int i = 0; i < HelpLineCount; i++)
        Overlay.DrawText(HelpLines[i], int16_t(HelpLineX * scale), layout.lineY[i],
                         float(HelpLineSize * scale));
    Overlay.rememberFlag = 1;
}

// ---- Title caption ----------------------------------------------------------

static const int ShakeSlotX = 17, ShakeSlotY = 18;
static const double ShakeFrequency = 50.0;
static const double JumpChance = 0.01; // for the product of two uniform draws: about 5.6 %

// A jump is added to the shaken position for this one frame.
static int16_t MaybeJump(int16_t position, float size, float half) {
    double a = Frand(1.0);
    double b = Frand(1.0);
    if (a * b < JumpChance)
        return int16_t(TruncateToInt32(position + Frand(size) - half, position));
    return position;
}

void ShakeCaption(int16_t x, int16_t y, float size, int16_t* jx, int16_t* jy) {
    float half = float(size * 0.5);
    // A runaway main speed makes the oscillators NaN: the caption then stands still.
    *jx = int16_t(TruncateToInt32(x + Oscillate(ShakeSlotX, ShakeFrequency, size, -half), x));
    *jy = int16_t(TruncateToInt32(y + Oscillate(ShakeSlotY, ShakeFrequency, size, -half), y));
    *jx = MaybeJump(*jx, size, half);
    *jy = MaybeJump(*jy, size, half);
}

void DrawTitleCaption(const char* text, int16_t x, int16_t y, float size, float alpha) {
    int16_t jx, jy;
    ShakeCaption(x, y, size, &jx, &jy);
    Overlay.rememberFlag = 0;
    Overlay.color[3] = alpha;
    Overlay.DrawText(text, jx, jy, size);
    Overlay.color[3] = 1.0f;
    Overlay.rememberFlag = 1;
}
