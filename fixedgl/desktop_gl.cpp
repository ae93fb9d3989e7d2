// Desktop OpenGL under the layer (the program's own freeglut window): its
// compatibility context takes a point's size from the shader and makes
// sprite coordinates only when asked, which OpenGL ES 2.0 always does.
#include <cstring>

#include "fixedgl/layer.h"

namespace fixedgl {

static const GLenum ProgramPointSize = 0x8642; // desktop GL 2.0's names
static const GLenum PointSprite = 0x8861;

void PreparePlatform() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && std::strncmp(version, "OpenGL ES", 9) == 0) return;
    glEnable(ProgramPointSize);
    glEnable(PointSprite);
}

// A desktop context is never lost; a restore asked for all the same (the
// tests do) remakes the texture in place: binding a free name makes it.
void RemakeTexture(GLuint name) {
    glDeleteTextures(1, &name);
}

bool ContextGone() {
    return false;
}

GLenum PlatformError() {
    return glGetError();
}

} // namespace fixedgl
