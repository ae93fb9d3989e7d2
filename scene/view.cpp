// Placeholder until the scene lands.
#include "scene/scene.h"

double WorldAngleX = 0, WorldAngleY = 0;
void ApplyView() {}
void ApplyWorldRotation() {}
