// Real fixed-function GL and the system's GLU, in the same process and
// context as the GL layer: the answers the layer's are held against, and the
// read-back of what it drew. Only reference_gl.cpp sees the system headers.
#pragma once

#include <cstdint>
#include <vector>

#include "gl_call.h"

// One call on the current matrix, with its arguments in order (Rotate and
// Scale take the first four or three, as floats).
struct MatrixStep {
    enum Op { Rotate, Scale, Translate, Ortho, Perspective, LookAt, Push, Pop } op;
    double args[9];
};

// Loads the identity into the matrix of `mode` (GL_MODELVIEW or
// GL_PROJECTION), applies the steps with real GL and GLU, and reads its top.
void RealMatrix(unsigned mode, const std::vector<MatrixStep>& steps, float out[16]);

// The system GLU's text for an error code; null where it has none.
const char* RealGluErrorString(unsigned code);

// RGBA bytes of the back buffer, rows from the bottom.
std::vector<uint8_t> RealReadPixels(int x, int y, int width, int height);

// Makes the call with real GL and GLU; returns what it returns, else 0.
unsigned RealApply(const GlCall& call);

// The real API's pending error in the current context (the layer's
// OpenGL ES 2.0 calls included).
unsigned RealError();
