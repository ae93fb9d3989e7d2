// Placeholder until the scene lands.
#include "scene/scene.h"

SheetVertex SheetGrid[SheetSide][SheetSide];
int CurrentPicture = -1;
float LastPictureChange = 0;
void InitSheetGrid() {}
void DrawObject() {}
