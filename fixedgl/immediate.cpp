// Immediate mode. Vertices gather in a client-side batch with the attributes
// current at each glVertex, so a colour given once holds for every vertex
// after it; each primitive is assembled as it completes, under the polygon
// mode of its glBegin and the shading model of the moment, and the batch is
// drawn in one call when something it depends on changes.
#include "fixedgl/layer.h"

namespace fixedgl {

size_t PrimitiveSize(GLenum mode) {
    switch (mode) {
    case GL_POINTS:
        return 1;
    case GL_LINES:
        return 2;
    case GL_TRIANGLES:
        return 3;
    default:
        return 4; // GL_QUADS
    }
}

bool ModeSupported(GLenum mode) {
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS;
}

Kind KindOf(GLenum mode, GLenum polygonMode) {
    if (mode == GL_POINTS) return Kind::Points;
    if (mode == GL_LINES) return Kind::Lines;
    if (polygonMode == GL_LINE) return Kind::Lines;
    if (polygonMode == GL_POINT) return Kind::Points;
    return Kind::Triangles;
}

void AppendPrimitive(std::vector<uint16_t>& out, GLenum mode, GLenum polygonMode, uint16_t first) {
    auto size = uint16_t(PrimitiveSize(mode));
    auto last = uint16_t(first + size - 1);
    if (mode == GL_POINTS || mode == GL_LINES || polygonMode == GL_POINT) {
        // Points, lines, and a polygon's corners as points.
        for (uint16_t i = first; i <= last; i++)
            out.push_back(i);
        return;
    }
    if (polygonMode == GL_LINE) {
        // The polygon's edges, each from a corner to the next.
        for (uint16_t i = first; i <= last; i++) {
            out.push_back(i);
            out.push_back(i == last ? first : uint16_t(i + 1));
        }
        return;
    }
    if (mode == GL_TRIANGLES) {
        out.insert(out.end(), {first, uint16_t(first + 1), last});
        return;
    }
    // A quad as two triangles sharing the diagonal from its first corner to
    // its third, as Mesa splits it: colours across it blend the same way.
    out.insert(out.end(),
               {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2), last});
}

// GL 1.1 colours a flat-shaded primitive with its last vertex's colour.
void FlattenPrimitive(Vertex* first, size_t size) {
    const Vertex& last = first[size - 1];
    for (size_t i = 0; i + 1 < size; i++) {
        first[i].r = last.r, first[i].g = last.g, first[i].b = last.b, first[i].a = last.a;
        first[i].ownColor = last.ownColor;
    }
}

void DoBegin(GLenum mode) {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    if (!ModeSupported(mode)) return SetError(GL_INVALID_ENUM);
    Kind kind = KindOf(mode, S.a.polygonMode);
    if (S.batch.kind != kind) {
        Flush();
        S.batch.kind = kind;
    }
    S.inBegin = true;
    S.beginMode = mode;
    S.beginCount = 0;
}

void DoEnd() {
    if (!S.inBegin) return SetError(GL_INVALID_OPERATION);
    S.inBegin = false;
    // The corners of a primitive left unfinished draw nothing.
    size_t extra = S.beginCount % PrimitiveSize(S.beginMode);
    S.batch.vertices.resize(S.batch.vertices.size() - extra);
}

void DoVertex(float x, float y, float z) {
    if (!S.inBegin) return; // outside glBegin/glEnd a vertex draws nothing
    const float* c = S.a.color;
    S.batch.vertices.push_back(
        {x, y, z, c[0], c[1], c[2], c[3], S.a.texCoord[0], S.a.texCoord[1], 1, 1});
    size_t size = PrimitiveSize(S.beginMode);
    if (++S.beginCount % size != 0) return;
    Batch& b = S.batch;
    if (S.a.shadeModel == GL_FLAT) FlattenPrimitive(&b.vertices[b.vertices.size() - size], size);
    AppendPrimitive(b.indices, S.beginMode, S.a.polygonMode, uint16_t(b.vertices.size() - size));
    if (b.vertices.size() >= BatchVertexLimit) Flush();
}

} // namespace fixedgl

using namespace fixedgl;

void FixedGlBegin(GLenum mode) {
    if (!Compile({Op::Begin, {mode, 0}, {}, {}, 0})) DoBegin(mode);
}

void FixedGlEnd() {
    if (!Compile({Op::End, {}, {}, {}, 0})) DoEnd();
}

void FixedGlVertex2f(GLfloat x, GLfloat y) {
    if (!Compile({Op::Vertex, {}, {}, {x, y, 0}, 0})) DoVertex(x, y, 0);
}

void FixedGlVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!Compile({Op::Vertex, {}, {}, {x, y, z}, 0})) DoVertex(x, y, z);
}

void FixedGlVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    FixedGlVertex3f(float(x), float(y), float(z));
}

void FixedGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (!Compile({Op::Color, {}, {}, {red, green, blue, alpha}, 0}))
        DoColor(red, green, blue, alpha);
}

void FixedGlColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    FixedGlColor4f(red, green, blue, 1.0f);
}

void FixedGlColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) {
    FixedGlColor4f(float(red), float(green), float(blue), float(alpha));
}

void FixedGlColor4fv(const GLfloat* v) {
    FixedGlColor4f(v[0], v[1], v[2], v[3]);
}

void FixedGlTexCoord2f(GLfloat s, GLfloat t) {
    if (!Compile({Op::TexCoord, {}, {}, {s, t}, 0})) DoTexCoord(s, t);
}

// Normals light nothing without light sources, which the layer does not
// offer: taken, and kept nowhere.
void FixedGlNormal3f(GLfloat, GLfloat, GLfloat) {}
