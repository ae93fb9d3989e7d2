// Real GL and GLU for the layer's test: built apart from it (its own target),
// so <GL/gl.h> and <GL/glu.h> here are the system's and glRotatef is Mesa's.
#include "reference_gl.h"

#include <cstddef>

#include <GL/gl.h>
#include <GL/glu.h>

#include "gl_calls.h"
#include "matrix_steps.h"

void RealMatrix(unsigned mode, const std::vector<MatrixStep>& steps, float out[16]) {
    glMatrixMode(mode);
    glPushMatrix(); // the context's own matrices are left as they were
    glLoadIdentity();
    ApplyMatrixSteps(steps);
    glGetFloatv(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, out);
    glPopMatrix();
}

const char* RealGluErrorString(unsigned code) {
    return reinterpret_cast<const char*>(gluErrorString(code));
}

std::vector<uint8_t> RealReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

unsigned RealApply(const GlCall& call) {
    return ApplyCall(call);
}

unsigned RealError() {
    return glGetError();
}
