// The program's pixels on a denser screen: in the browser the program lays
// out its window in CSS pixels while the canvas holds device pixels, a whole
// number of them to each of the program's. Viewports and point sizes are
// multiplied on their way to the real API; everything else (matrices,
// glOrtho's pixel grid) follows from the viewport.
#include "fixedgl/layer.h"

namespace fixedgl {

int PixelScale = 1;

GLint DevicePixels(GLint programPixels) {
    return programPixels * PixelScale;
}

float DevicePointSize(float programSize) {
    return programSize * float(PixelScale);
}

} // namespace fixedgl

using namespace fixedgl;

void FixedGlSetPixelScale(GLint scale) {
    if (scale < 1) scale = 1;
    if (scale == PixelScale) return;
    Flush();
    PixelScale = scale;
    // The viewport set before stays where the program put it, in its pixels.
    const GLint* v = S.a.viewport;
    if (v[2] != 0 || v[3] != 0)
        glViewport(DevicePixels(v[0]), DevicePixels(v[1]), DevicePixels(v[2]), DevicePixels(v[3]));
}
