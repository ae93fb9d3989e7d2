// The camera and the world's orientation, set at the start of every frame:
// polygon mode, letterbox viewport, perspective, the camera on the Z axis, and
// the world turned by the mouse drag or by a slight wobble from the bank.
#include <cmath>
#include <GL/glu.h>

#include "animation/animation.h"
#include "controls/controls.h"
#include "scene/scene.h"
#include "shell/shell.h"

double WorldAngleX = 0;
double WorldAngleY = 0;

static const double LetterboxStepFraction = 0.05; // of the window height per step
static const double NearPlane = 0.01;
static const double FarBeyondCamera = 9.0; // the far plane follows the camera
static const double DragDegreesPerPixel = 0.2;
// polyMode 0, 1, 2; other values leave the mode alone.
static const GLenum PolygonModes[] = {GL_FILL, GL_LINE, GL_POINT};

LetterboxRows ComputeLetterbox(int letterbox, uint32_t windowHeight) {
    double f = letterbox * LetterboxStepFraction;
    // Each edge is truncated on its own, so the two bars may differ by a row.
    LetterboxRows rows;
    // In int64_t's range for every int letterbox and 32-bit height.
    rows.bar = int16_t(int64_t(f * double(windowHeight)));
    rows.top = int16_t(int64_t((1.0 - f) * double(windowHeight)));
    rows.height = rows.top - rows.bar;
    return rows;
}

double ViewAspect(uint32_t windowWidth, int viewportHeight) {
    if (viewportHeight == 0) return 0.0;
    return double(windowWidth) / viewportHeight;
}

void ApplyView() {
    int mode = Settings.polyMode;
    if (mode >= 0 && mode < int(sizeof PolygonModes / sizeof PolygonModes[0]))
        glPolygonMode(GL_FRONT_AND_BACK, PolygonModes[mode]);

    LetterboxRows rows = ComputeLetterbox(Settings.letterbox, WindowHeight);
    glViewport(0, rows.bar, GLsizei(WindowWidth), rows.height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // GLU itself ignores an aspect of 0; a zero-height view gets no perspective.
    double aspect = ViewAspect(WindowWidth, rows.height);
    if (aspect != 0.0)
        gluPerspective(double(Settings.fov), aspect, NearPlane,
                       double(Settings.cameraZ) + FarBeyondCamera);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double eye = Settings.cameraZ;
    gluLookAt(0, 0, eye, 0, 0, eye - 1.0, 0, 1, 0);
}

void UpdateWorldAngles() {
    if (MouseDragging) {
        // The vertical offset tilts about X, the horizontal one turns about Y.
        WorldAngleX = MouseOffsetY * DragDegreesPerPixel;
        WorldAngleY = MouseOffsetX * DragDegreesPerPixel;
    } else {
        // Sines of values in [0, 1] used as degrees: a barely visible tilt.
        WorldAngleX = sin(Oscillate(6, 8, 1, 0));
        WorldAngleY = sin(Oscillate(7, 8, 1, 0));
    }
}

void ApplyWorldRotation() {
    UpdateWorldAngles();
    glRotatef(float(WorldAngleX), 1, 0, 0);
    glRotatef(float(WorldAngleY), 0, 1, 0);
}
