// The star field: random pale points in a cube around the sheet, kept out of
// a central cube, compiled once into a display list and drawn twice a frame
// (the second time turned and larger), so 1,000 stars show as 2,000 points.
#include <cmath>
#include <GL/gl.h>

#include "animation/animation.h"
#include "scene/scene.h"

static const double InnerMargin = 0.01; // keeps stars just clear of the sheet's cube
static const double WideTintChance = 0.1;
static const double WideTintBase = 0.3, WideTintRange = 0.5; // channels in [0.3, 0.8)
static const double PaleTintBase = 0.5, PaleTintRange = 0.3; // channels in [0.5, 0.8)
static const float SecondTurn = 120.0f;                      // degrees about Y for the second copy
static const float FirstPointSize = 1.0f, SecondPointSize = 2.0f;

bool StarShellHolds(float a, float b) {
    return double(b) + InnerMargin < double(a);
}

Star GenerateStar(float a, float b) {
    double span = double(a) + double(a);
    double bound = double(b) + InnerMargin;
    Star star{};
    // The test comes before every draw, so the origin is always redrawn.
    while (fabs(star.x) < bound && fabs(star.y) < bound && fabs(star.z) < bound) {
        star.x = Frand(span) - a;
        star.y = Frand(span) - a;
        star.z = Frand(span) - a;
    }
    bool wide = Frand(1.0) < WideTintChance;
    double base = wide ? WideTintBase : PaleTintBase;
    double range = wide ? WideTintRange : PaleTintRange;
    star.blue = float(base + Frand(range));
    star.green = float(base + Frand(range));
    star.red = float(base + Frand(range));
    return star;
}

StarField::StarField() : list(-1) {}

// No GL here: the context is long gone when globals are destroyed.
StarField::~StarField() {}

void StarField::Build(int count, float a, float b) {
    // Deleting the name -1 (no list) is harmless: no list carries that name.
    glDeleteLists(GLuint(list), 1);
    list = -1;
    // A shell with no room would reject every candidate for ever; it gets an
    // empty list instead, as a count of 0 does.
    int stars = StarShellHolds(a, b) ? count : 0;
    list = int32_t(glGenLists(1));
    glNewList(GLuint(list), GL_COMPILE);
    glBegin(GL_POINTS);
    for (int n = 0; n < stars; n++) {
        Star star = GenerateStar(a, b);
        glColor3f(star.red, star.green, star.blue);
        glVertex3d(star.x, star.y, star.z);
    }
    glEnd();
    glEndList();
}

// Leaves blending on and the point size at 2 for the rest of the frame.
void StarField::Draw() {
    glColor3f(1, 1, 1);
    glEnable(GL_BLEND);
    glPushMatrix();
    glPointSize(FirstPointSize);
    glCallList(GLuint(list));
    glRotatef(SecondTurn, 0, 1, 0);
    glPointSize(SecondPointSize);
    glCallList(GLuint(list));
    glPopMatrix();
}

void StarField::Destroy() {
    glDeleteLists(GLuint(list), 1);
    list = -1;
}
