// Reads the back buffer through OpenGL ES 2.0's glReadPixels, which both
// renderings have: the layer's <GL/gl.h> names no read-back call.
#include <GLES2/gl2.h>

void ReadFrame(int width, int height, unsigned char* rgba) {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
