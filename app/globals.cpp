// The three global objects, defined in one file so that they are constructed
// in this order (and destroyed in the reverse order at exit).
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "scene/scene.h"

TextOverlay Overlay;
SceneSettings Settings;
StarField Stars;
