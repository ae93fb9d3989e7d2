// Placeholder until the scene lands.
#include "scene/scene.h"

StarField::StarField() : list(-1) {}
StarField::~StarField() {}
void StarField::Build(int, float, float) {}
void StarField::Draw() {}
void StarField::Destroy() {}
