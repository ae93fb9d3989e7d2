// The waving picture sheet: a 31 x 31 grid that tilts, ripples with two
// crossing sine waves and shows one of the pictures, changing now and then.
// Heights are rewritten every frame in the static grid; nothing is allocated.
#include <cmath>
#include <GL/gl.h>

#include "animation/animation.h"
#include "controls/controls.h"
#include "resources/resources.h"
#include "scene/scene.h"

SheetVertex SheetGrid[SheetSide][SheetSide];
int CurrentPicture = -1;
// Texture coordinates of the grid's columns and rows; they never change.
static float SheetS[SheetSide], SheetT[SheetSide];
float LastPictureChange = 0;

static const int Cells = SheetSide - 1;
// 14, not 15: the grid runs from -0.70 to +0.80, so it turns about a point
// one cell off its centre and swings a little unevenly.
static const int GridOrigin = 14;
static const double CellSize = 0.05;
static const double WaveCellAngle = 0.4; // radians per cell at frequency factor 1
static const double WaveScale = 0.08;    // each wave's height per unit of arrowY
// Texture step per cell in single precision, and a shift of a little over one
// texel of a 128-texel picture so that the edge texels never bleed in.
static const float TexStep = 0.03267974f;
static const double TexInset = 0.01;
static const double WobbleSwing = 40.0, WobbleBase = -20.0; // degrees
static const double PictureChangeChance = 0.05;             // per frame, once the time is up
double PictureTimeSeconds = DefaultPictureSeconds;

static const float Orange[4] = {0.8f, 0.5f, 0.1f, 1.0f};

void InitSheetGrid() {
    for (int i = 0; i < SheetSide; i++)
        for (int j = 0; j < SheetSide; j++) {
            SheetGrid[i][j].x = float((i - GridOrigin) * CellSize);
            SheetGrid[i][j].y = float((j - GridOrigin) * CellSize);
            SheetGrid[i][j].z = 0;
        }
    for (int n = 0; n < SheetSide; n++) {
        SheetS[n] = SheetTexS(n);
        SheetT[n] = SheetTexT(n);
    }
}

// The height is a term of i plus a term of j, so each term is taken once per
// index: 62 sines a frame instead of 1,922.
void ComputeSheetHeights(double p, double q, double u, double v, float arrowY) {
    double alongI[SheetSide], alongJ[SheetSide];
    for (int n = 0; n < SheetSide; n++) {
        alongI[n] = sin(((n - GridOrigin) + p) * WaveCellAngle * u);
        alongJ[n] = sin(((n - GridOrigin) + q) * WaveCellAngle * v);
    }
    for (int i = 0; i < SheetSide; i++)
        for (int j = 0; j < SheetSide; j++)
            SheetGrid[i][j].z = float((alongJ[j] + alongI[i]) * WaveScale * arrowY);
}

float SheetTexS(int i) {
    return float(i * double(TexStep) + TexInset);
}

// t falls as the row rises: the picture's top row (t = 0) is at the top edge.
float SheetTexT(int j) {
    return float((Cells - j) * double(TexStep) + TexInset);
}

double SheetWobbleAngle(double oscillation) {
    return sin(oscillation) * WobbleSwing + WobbleBase;
}

int NextPicture(int current, int count) {
    return current >= count - 1 ? 1 : current + 1;
}

bool PictureChangeDue(double r, float lastChange, float now) {
    return r < PictureChangeChance && double(lastChange) + PictureTimeSeconds < double(now);
}

void AdvancePicture(int count) {
    if (CurrentPicture == -1) {
        CurrentPicture = 1;
        LastPictureChange = NowSeconds;
    }
    // Drawn every frame, so the sequence does not depend on the clock.
    double r = Frand(1.0);
    if (PictureChangeDue(r, LastPictureChange, NowSeconds)) {
        CurrentPicture = NextPicture(CurrentPicture, count);
        LastPictureChange = NowSeconds;
    }
}

void DrawObject() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glPushMatrix();
    glRotatef(float(SheetWobbleAngle(Oscillate(10, 30, 1, 0))), 0, 1, 0);
    glRotatef(float(SheetWobbleAngle(Oscillate(11, 30, 1, 0))), 1, 0, 0);
    DrawSheet();
    glPopMatrix();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}

void DrawSheet() {
    AdvancePicture(Textures.count);

    bool textured = Settings.textures != 0;
    if (textured) {
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, Textures.names[CurrentPicture]);
        // Texels with alpha 0 (the first picture's near-black) become holes.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    } else {
        glColor4fv(Orange);
    }

    float size = Settings.objectSize;
    glPushMatrix();
    glScalef(size, size, size);
    DrawSheetMesh();
    glPopMatrix();

    if (textured) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
    }
}

static void SendVertex(float s, float t, const SheetVertex& vertex) {
    glTexCoord2f(s, t);
    glVertex3f(vertex.x, vertex.y, vertex.z);
}

void DrawSheetMesh() {
    double p = Oscillate(30, 15, 15, 0);   // wave shift along i, in cells
    double q = Oscillate(31, 20, 20, 0);   // wave shift along j
    double u = Oscillate(33, 15, 1.75, 0); // frequency factor along i
    double v = Oscillate(34, 15, 1.75, 0); // frequency factor along j
    ComputeSheetHeights(p, q, u, v, Settings.arrowY);

    // The normal stays (0, 0, 1) however the sheet bends, so lighting shades it evenly.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (int i = 0; i < Cells; i++)
        for (int j = 0; j < Cells; j++) {
            glNormal3f(0, 0, 1);
            SendVertex(SheetS[i], SheetT[j], SheetGrid[i][j]);
            SendVertex(SheetS[i], SheetT[j + 1], SheetGrid[i][j + 1]);
            SendVertex(SheetS[i + 1], SheetT[j + 1], SheetGrid[i + 1][j + 1]);
            SendVertex(SheetS[i + 1], SheetT[j], SheetGrid[i + 1][j]);
        }
    glEnd();
}
