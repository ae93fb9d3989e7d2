// WebGL 1 under the layer (Emscripten): OpenGL ES 2.0's points already take
// their size from the shader with sprite coordinates, so nothing to prepare.
#include "fixedgl/layer.h"

namespace fixedgl {

void PreparePlatform() {}

} // namespace fixedgl
