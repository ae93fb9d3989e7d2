// Scene: camera and world orientation, the waving picture sheet and the star field.
// The pure pieces (viewport rows, angles, heights, picture cycling, star
// generation) are apart from the GL calls so they can be checked without a context.
// Below app/ only; reads the controls' settings, the resources and the animation.
#pragma once

#include <cstdint>

// View and world orientation.
struct LetterboxRows {
    int16_t bar; // first row of the 3-D view
    int16_t top; // first row of the top bar
    int height;  // top - bar
};
LetterboxRows ComputeLetterbox(int letterbox, uint32_t windowHeight);
// Width over the narrowed height; 0 when the height is 0 (a minimised window),
// which has no finite aspect: the projection is then left at identity.
double ViewAspect(uint32_t windowWidth, int viewportHeight);
extern double WorldAngleX;
extern double WorldAngleY;
// Sets both world angles from the drag or, when released, from the bank.
void UpdateWorldAngles();
void ApplyView();
void ApplyWorldRotation();

// Waving picture sheet.
constexpr int SheetSide = 31; // vertices per side
struct SheetVertex {
    float x, y, z;
};
extern SheetVertex SheetGrid[SheetSide][SheetSide];
extern int CurrentPicture;
extern float LastPictureChange;
// How long a picture stays at least, in seconds: 30, or what the user chose
// within 1 to 86400 (a day).
constexpr double DefaultPictureSeconds = 30.0;
constexpr double LeastPictureSeconds = 1.0, MostPictureSeconds = 86400.0;
extern double PictureTimeSeconds;
void InitSheetGrid();
void DrawObject();
void DrawSheet();
void DrawSheetMesh();
// Writes z of every grid vertex from the four wave samples and the bump size.
void ComputeSheetHeights(double p, double q, double u, double v, float arrowY);
// The picture after `current` in a table of `count` entries (entry 0 is the font).
int NextPicture(int current, int count);
// r is this frame's draw; true when the picture is to change now.
bool PictureChangeDue(double r, float lastChange, float now);
// First use and the picture change of one frame: one draw, always.
void AdvancePicture(int count);
// Texture coordinates of grid column i and grid row j.
float SheetTexS(int i);
float SheetTexT(int j);
// Tilt in degrees from an oscillator value in [0, 1].
double SheetWobbleAngle(double oscillation);

// Star field.
struct Star {
    double x, y, z;
    float red, green, blue;
};
// False when no candidate can ever leave the inner cube (b + 0.01 >= a).
bool StarShellHolds(float a, float b);
// One star outside the inner cube of half-size b + 0.01 within [-a, a)^3;
// the shell must hold. Draws x, y, z per candidate, then the tint.
Star GenerateStar(float a, float b);

class StarField {
  public:
    StarField();
    virtual ~StarField();
    void Build(int count, float a, float b);
    void Draw();
    void Destroy();

    int32_t list; // display list name, -1 for none
};
extern StarField Stars;
