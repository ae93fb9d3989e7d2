// The matrix stacks and GLU's two matrices: arithmetic in single precision
// as fixed-function GL keeps it, GLU's set-up in double before it is applied.
#include <cmath>
#include <cstring>

#include "fixedgl/layer.h"

namespace fixedgl {

static const double DegreesToRadians = 3.14159265358979323846 / 180.0;
static const float SmallestAxis = 1.0e-4f; // a shorter rotation axis turns nothing

Matrix Identity() {
    Matrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            float sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    return r;
}

Matrix RotationMatrix(float angle, float x, float y, float z) {
    Matrix r = Identity();
    float length = std::sqrt(x * x + y * y + z * z);
    if (length <= SmallestAxis) return r;
    x /= length, y /= length, z /= length;
    float radians = float(angle * DegreesToRadians);
    float c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    r.m[0] = x * x * k + c, r.m[4] = x * y * k - z * s, r.m[8] = x * z * k + y * s;
    r.m[1] = y * x * k + z * s, r.m[5] = y * y * k + c, r.m[9] = y * z * k - x * s;
    r.m[2] = x * z * k - y * s, r.m[6] = y * z * k + x * s, r.m[10] = z * z * k + c;
    return r;
}

Matrix ScaleMatrix(float x, float y, float z) {
    Matrix r = Identity();
    r.m[0] = x, r.m[5] = y, r.m[10] = z;
    return r;
}

Matrix TranslationMatrix(float x, float y, float z) {
    Matrix r = Identity();
    r.m[12] = x, r.m[13] = y, r.m[14] = z;
    return r;
}

Matrix OrthoMatrix(double l, double r, double b, double t, double n, double f) {
    Matrix o = Identity();
    o.m[0] = float(2 / (r - l));
    o.m[5] = float(2 / (t - b));
    o.m[10] = float(-2 / (f - n));
    o.m[12] = float(-(r + l) / (r - l));
    o.m[13] = float(-(t + b) / (t - b));
    o.m[14] = float(-(f + n) / (f - n));
    return o;
}

Matrix PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar) {
    double half = fovy / 2 * DegreesToRadians;
    double depth = zFar - zNear, sine = std::sin(half);
    Matrix p = Identity();
    // GLU leaves the matrix alone when it has no finite answer.
    if (depth == 0 || sine == 0 || aspect == 0) return p;
    double cotangent = std::cos(half) / sine;
    p.m[0] = float(cotangent / aspect);
    p.m[5] = float(cotangent);
    p.m[10] = float(-(zFar + zNear) / depth);
    p.m[11] = -1;
    p.m[14] = float(-2 * zNear * zFar / depth);
    p.m[15] = 0;
    return p;
}

static void Normalize(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0) return;
    for (int i = 0; i < 3; i++)
        v[i] /= length;
}

static void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

Matrix LookAtMatrix(const double eye[3], const double center[3], const double up[3]) {
    double forward[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
    Normalize(forward);
    double side[3], upward[3];
    Cross(forward, up, side);
    Normalize(side);
    Cross(side, forward, upward);
    Matrix m = Identity();
    for (int i = 0; i < 3; i++) {
        m.m[i * 4 + 0] = float(side[i]);
        m.m[i * 4 + 1] = float(upward[i]);
        m.m[i * 4 + 2] = float(-forward[i]);
    }
    return Multiply(m, TranslationMatrix(float(-eye[0]), float(-eye[1]), float(-eye[2])));
}

static Matrix& Top() {
    return S.a.matrixMode == GL_PROJECTION ? S.projection[S.projectionTop]
                                           : S.modelview[S.modelviewTop];
}

// Every change of a matrix ends the batch drawn under the old one.
static bool MayChange() {
    if (S.inBegin) {
        SetError(GL_INVALID_OPERATION);
        return false;
    }
    Flush();
    return true;
}

void DoMatrixMode(GLenum mode) {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    // GL_TEXTURE's matrix is not kept: texture coordinates go through as given.
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) return SetError(GL_INVALID_ENUM);
    S.a.matrixMode = mode;
}

void DoLoadIdentity() {
    if (!MayChange()) return;
    Top() = Identity();
}

void DoPushMatrix() {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    bool projection = S.a.matrixMode == GL_PROJECTION;
    int& top = projection ? S.projectionTop : S.modelviewTop;
    Matrix* stack = projection ? S.projection : S.modelview;
    if (top + 1 >= MatrixStackDepth) return SetError(GL_STACK_OVERFLOW);
    stack[top + 1] = stack[top];
    ++top;
}

void DoPopMatrix() {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    int& top = S.a.matrixMode == GL_PROJECTION ? S.projectionTop : S.modelviewTop;
    if (top == 0) return SetError(GL_STACK_UNDERFLOW);
    Flush();
    --top;
}

void DoMultMatrix(const Matrix& by) {
    if (!MayChange()) return;
    Top() = Multiply(Top(), by);
}

} // namespace fixedgl

using namespace fixedgl;

// A matrix made from the arguments now, multiplied in when the call runs.
static void MultiplyBy(const Matrix& m) {
    if (Compiling()) {
        S.compiling.list.matrices.push_back(m);
        if (Compile({Op::MultMatrix, {}, {}, {}, uint32_t(S.compiling.list.matrices.size() - 1)}))
            return;
    }
    DoMultMatrix(m);
}

void FixedGlMatrixMode(GLenum mode) {
    if (!Compile({Op::MatrixMode, {mode, 0}, {}, {}, 0})) DoMatrixMode(mode);
}

void FixedGlLoadIdentity() {
    if (!Compile({Op::LoadIdentity, {}, {}, {}, 0})) DoLoadIdentity();
}

void FixedGlPushMatrix() {
    if (!Compile({Op::PushMatrix, {}, {}, {}, 0})) DoPushMatrix();
}

void FixedGlPopMatrix() {
    if (!Compile({Op::PopMatrix, {}, {}, {}, 0})) DoPopMatrix();
}

void FixedGlRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    MultiplyBy(RotationMatrix(angle, x, y, z));
}

void FixedGlScalef(GLfloat x, GLfloat y, GLfloat z) {
    MultiplyBy(ScaleMatrix(x, y, z));
}

void FixedGlTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    MultiplyBy(TranslationMatrix(x, y, z));
}

// A degenerate box is refused when the call runs, inside glBegin/glEnd first.
void FixedGlOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar) {
    bool degenerate = left == right || bottom == top || zNear == zFar;
    Matrix m = degenerate ? Identity() : OrthoMatrix(left, right, bottom, top, zNear, zFar);
    if (Compiling()) {
        S.compiling.list.matrices.push_back(m);
        if (Compile({Op::Ortho,
                     {degenerate, 0},
                     {},
                     {},
                     uint32_t(S.compiling.list.matrices.size() - 1)}))
            return;
    }
    if (degenerate) return SetError(S.inBegin ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
    DoMultMatrix(m);
}

// GLU works out the matrix and multiplies it in: nothing for no finite answer.
void FixedGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double half = fovy / 2 * DegreesToRadians;
    if (zFar - zNear == 0 || std::sin(half) == 0 || aspect == 0) return;
    MultiplyBy(PerspectiveMatrix(fovy, aspect, zNear, zFar));
}

void FixedGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                    GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    const double eye[3] = {eyeX, eyeY, eyeZ}, center[3] = {centerX, centerY, centerZ},
                 up[3] = {upX, upY, upZ};
    MultiplyBy(LookAtMatrix(eye, center, up));
}

void FixedGlGetMatrix(unsigned mode, float out[16]) {
    const Matrix& m =
        mode == GL_PROJECTION ? S.projection[S.projectionTop] : S.modelview[S.modelviewTop];
    std::memcpy(out, m.m, sizeof m.m);
}
