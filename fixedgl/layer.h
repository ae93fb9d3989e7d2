// The GL layer's insides, shared by its sources: the one state struct, the
// vertex batch, the matrix arithmetic and the draw path over OpenGL ES 2.0.
// Only fixedgl/ includes it; programs include <GL/gl.h> and <GL/glu.h>.
#pragma once

#include <GLES2/gl2.h> // the real API underneath

#define FIXEDGL_IMPLEMENTATION // keeps the real names unmapped in here
#include "include/GL/gl.h"
#include "include/GL/glu.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fixedgl/fixedgl.h"

namespace fixedgl {

// Column-major, as GL keeps it.
struct Matrix {
    float m[16];
};
Matrix Identity();
Matrix Multiply(const Matrix& a, const Matrix& b); // a x b
Matrix RotationMatrix(float angle, float x, float y, float z);
Matrix ScaleMatrix(float x, float y, float z);
Matrix TranslationMatrix(float x, float y, float z);
Matrix OrthoMatrix(double l, double r, double b, double t, double n, double f);
Matrix PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar);
Matrix LookAtMatrix(const double eye[3], const double center[3], const double up[3]);

struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

// What a run of indices draws: each of the application's primitives lands in
// one of these, the polygon mode deciding for quads and triangles.
enum class Kind : uint8_t { Points, Lines, Triangles };
GLenum KindMode(Kind kind);

// Vertices and indices on the client side, sent in one draw. Indices are
// 16 bits (WebGL 1 has no wider ones without an extension), so a batch
// holds at most BatchVertexLimit vertices.
constexpr size_t BatchVertexLimit = 65532;
struct Batch {
    Kind kind = Kind::Triangles;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    bool Empty() const { return indices.empty(); }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// Appends the indices of the primitive that ends at the batch's last vertex,
// when it does end there. `count` counts the vertices since glBegin.
void AssemblePrimitive(Batch& batch, GLenum mode, GLenum polygonMode, size_t count);
// The kind of run glBegin(mode) draws under the polygon mode.
Kind KindOf(GLenum mode, GLenum polygonMode);
bool ModeSupported(GLenum mode);

// A display list's geometry, kept in buffers of its own.
struct ListSegment {
    Kind kind;
    size_t vertexOffset; // bytes into the list's vertex buffer
    size_t indexOffset;  // bytes into its index buffer
    GLsizei indexCount;
    bool ownColor;    // the list gave a colour before the segment's first vertex
    bool ownTexCoord; // the same for the texture coordinate
};
struct DisplayList {
    GLuint vertexBuffer = 0, indexBuffer = 0;
    std::vector<ListSegment> segments;
    // The attributes the list leaves current after it runs.
    bool setsColor = false, setsTexCoord = false, setsNormal = false;
    float color[4] = {}, texCoord[2] = {}, normal[3] = {};
};

struct TextureInfo {
    bool hasImage = false;
    bool mipmapFilter = true; // GL's default minifying filter needs mipmaps
};

constexpr int MatrixStackDepth = 32;
constexpr int AttribStackDepth = 16;

struct AttribEntry {
    GLbitfield mask;
    GLint viewport[4];
};

// Everything the layer knows, one instance.
struct State {
    State() {
        modelview[0] = Identity();
        projection[0] = Identity();
    }

    // Set-up of the real objects, once per context.
    bool ready = false;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0;
    GLint uMatrix = -1, uColorFixed = -1, uColorFollow = -1, uColorScale = -1;
    GLint uPointSize = -1, uPointSide = -1, uPointRadius = -1, uTextured = -1, uReplace = -1;
    GLint uAlphaPass = -1, uAlphaRef = -1, uSampler = -1;

    // Errors of the layer's own, one flag per code as GL keeps them.
    uint32_t errorFlags = 0;

    // Matrices.
    GLenum matrixMode = GL_MODELVIEW;
    Matrix modelview[MatrixStackDepth];
    Matrix projection[MatrixStackDepth];
    int modelviewTop = 0, projectionTop = 0;

    // Current attributes, kept from call to call.
    float color[4] = {1, 1, 1, 1};
    float texCoord[2] = {0, 0};
    float normal[3] = {0, 0, 1};

    // Immediate mode.
    bool inBegin = false;
    GLenum beginMode = GL_POINTS;
    size_t beginCount = 0; // vertices since glBegin
    Batch batch;           // waiting to be drawn
    Batch listBatch;       // being compiled into a list

    // Display lists.
    GLuint nextList = 1;
    GLuint compilingList = 0; // 0 when not compiling
    GLenum compilingMode = GL_COMPILE;
    DisplayList compiling;
    bool listColorSet = false, listTexCoordSet = false;
    bool segmentOwnColor = false, segmentOwnTexCoord = false;
    size_t segmentStart = 0; // first vertex of the segment in listBatch
    size_t segmentIndexStart = 0;
    std::unordered_map<GLuint, DisplayList> lists;

    // Fixed-function switches and values the shader stands in for.
    bool texture2D = false, alphaTest = false, lighting = false, colorMaterial = false;
    bool pointSmooth = false;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    GLenum colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLenum texEnvMode = GL_MODULATE;
    GLenum polygonMode = GL_FILL;
    GLenum shadeModel = GL_SMOOTH;
    float pointSize = 1;
    GLint lightModelLocalViewer = 0, lightModelTwoSide = 0;
    float shininess = 0;

    // Real state mirrored, so that repeats cost nothing and a change ends the batch.
    signed char blend = -1, depthTest = -1; // -1 until first set
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLboolean depthMask = GL_TRUE;
    GLint viewport[4] = {0, 0, 0, 0};
    bool viewportKnown = false;
    GLuint boundTexture = 0;
    std::unordered_map<GLuint, TextureInfo> textures;

    AttribEntry attribStack[AttribStackDepth];
    int attribTop = 0;

    // The last values sent to the shader.
    struct Uniforms {
        float matrix[16];
        float colorFixed[4], colorFollow[4], colorScale[4];
        float pointSize, pointSide, pointRadius, textured, replace;
        float alphaPass[3], alphaRef;
    } sent{};
    bool sentValid = false;

    FixedGlStats stats;
};
extern State S;

void SetError(GLenum code);
// Draws what the batch holds; every call that changes what a draw depends on
// calls it first.
void Flush();
// Compiles the program and makes the buffers on first use.
void EnsureReady();
// Points the attributes at a buffer bound to GL_ARRAY_BUFFER and sets the
// uniforms for a draw of this kind under the current state.
void PrepareDraw(Kind kind, size_t vertexOffset, bool ownColor, bool ownTexCoord);
bool TextureComplete(GLuint name);

// Device pixels per program pixel (pixels.cpp): the real viewport and
// point sizes are the program's times this.
extern int PixelScale;
GLint DevicePixels(GLint programPixels);
float DevicePointSize(float programSize);

// Platform part (one file per system): what the real context needs so that
// points behave as OpenGL ES 2.0's do.
void PreparePlatform();
// The underlying API's pending error, as far as the system can tell it
// without waiting for the frame's drawing to finish.
GLenum PlatformError();

} // namespace fixedgl
