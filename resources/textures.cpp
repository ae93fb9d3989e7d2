// Placeholder until the texture loading lands.
#include "resources/resources.h"

TextureTable Textures;
void LoadTextures() {}
void ReleaseTextures() {}
