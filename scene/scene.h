// Scene: camera and world orientation, the waving picture sheet and the star field.
#pragma once

#include <cstdint>

// View and world orientation.
struct LetterboxRows {
    int16_t bar; // first row of the 3-D view
    int16_t top; // first row of the top bar
    int height;  // top - bar
};
LetterboxRows ComputeLetterbox(int letterbox, uint32_t windowHeight);
extern double WorldAngleX;
extern double WorldAngleY;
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
void InitSheetGrid();
void DrawObject();
void DrawSheet();
void DrawSheetMesh();
// Writes z of every grid vertex from the four wave samples and the bump size.
void ComputeSheetHeights(double p, double q, double u, double v, float arrowY);
// The picture after `current` in a table of `count` entries (entry 0 is the font).
int NextPicture(int current, int count);

// Star field.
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
