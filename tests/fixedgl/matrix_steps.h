// The steps of a matrix case as GL calls, compiled once against the system's
// GL headers (reference_gl.cpp) and once against the layer's (layer_test.cpp),
// so both sides make the same calls. Include it after the GL headers.
#pragma once

#include <vector>

#include "reference_gl.h"

static void ApplyMatrixSteps(const std::vector<MatrixStep>& steps) {
    for (const MatrixStep& step : steps) {
        const double* a = step.args;
        switch (step.op) {
        case MatrixStep::Rotate:
            glRotatef(float(a[0]), float(a[1]), float(a[2]), float(a[3]));
            break;
        case MatrixStep::Scale:
            glScalef(float(a[0]), float(a[1]), float(a[2]));
            break;
        case MatrixStep::Translate:
            glTranslatef(float(a[0]), float(a[1]), float(a[2]));
            break;
        case MatrixStep::Ortho:
            glOrtho(a[0], a[1], a[2], a[3], a[4], a[5]);
            break;
        case MatrixStep::Perspective:
            gluPerspective(a[0], a[1], a[2], a[3]);
            break;
        case MatrixStep::LookAt:
            gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
            break;
        case MatrixStep::Push:
            glPushMatrix();
            break;
        case MatrixStep::Pop:
            glPopMatrix();
            break;
        }
    }
}
