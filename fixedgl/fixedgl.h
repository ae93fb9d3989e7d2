// The GL layer: the GL 1.1 and GLU subset Ondrel calls, drawn with OpenGL ES
// 2.0 (WebGL 1 in the browser). The ground floor: it includes nothing of the
// program. Programs use it through include/GL/gl.h and include/GL/glu.h, put
// first on the include path; this header adds what its tests and benchmark read.
#pragma once

// Counts since the layer started: draw calls sent, vertices uploaded, and the
// batches the immediate mode was sent in.
struct FixedGlStats {
    unsigned long draws = 0;
    unsigned long vertices = 0;
    unsigned long batches = 0;
};
const FixedGlStats& FixedGlGetStats();

// The top of the modelview (mode GL_MODELVIEW) or projection stack.
void FixedGlGetMatrix(unsigned mode, float out[16]);
